/*
 * Runs the built tool as a child process and judges its track-map command by the exit code and by
 * the PNG it leaves on disk. The exit codes checked are 0 for a map drawn, 2 for options it
 * refuses and 1 for an output path it cannot write. The fixture gives a test a scratch directory
 * named after the process id and removes it afterwards, so the tests share no files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path TOOL = fs::path(DRIFT_BINARY_DIR) / "tools" / "driftrails-tool";

int RunTool(const std::string& args) {
    return testsupport::RunShell("'" + TOOL.string() + "' " + args, {testsupport::Output::Discard}).exitCode;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TrackMapCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves dir empty, yet TearDown still runs; removing an empty path with an
        // error code does nothing.
        if (!fs::exists(TOOL)) GTEST_SKIP() << "driftrails-tool is not built";
        dir = fs::temp_directory_path() / ("track-map-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(TrackMapCommandTest, DrawsTheSameMapForTheSameTrackAndSeed) {
    const fs::path a = dir / "a.png", b = dir / "b.png", c = dir / "c.png";
    ASSERT_EQ(RunTool("track-map --track 3 --seed 9 --out '" + a.string() + "'"), 0);
    ASSERT_EQ(RunTool("track-map --track 3 --seed 9 --out '" + b.string() + "'"), 0);
    ASSERT_EQ(RunTool("track-map --track 3 --seed 10 --out '" + c.string() + "'"), 0);
    // The size is asserted first because substr throws when its start lies past the end. Byte 0 of
    // a PNG is not text; the letters sit in bytes 1 to 3.
    const std::string png = ReadAll(a);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png, ReadAll(b));
    EXPECT_NE(png, ReadAll(c));
}

TEST_F(TrackMapCommandTest, MissingOrBadOptionsAreUsageErrors) {
    const std::string out = "--out '" + (dir / "x.png").string() + "'";
    for (const std::string& args : {std::string("track-map ") + out, "track-map --track 0 " + out,
                                    "track-map --track two " + out, std::string("track-map --track 2"),
                                    "track-map --track 2 --seed -1 " + out, "track-map --track 2 --bogus " + out})
        EXPECT_EQ(RunTool(args), 2) << args;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    EXPECT_EQ(RunTool("track-map --track 2 --out '" + (dir / "no/such/dir/x.png").string() + "'"), 1);
}

} // namespace
