// The balance simulator plays real autopiloted races in child processes and tabulates them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class BalanceToolTest : public ::testing::Test {
protected:
    // The folder has to exist before the first run, because the shell opens stderr.txt in it
    // before the tool starts.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-balance-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Standard output comes back in the result, while standard error goes to one file that each
    // call overwrites, so its text belongs to the latest run.
    testsupport::ChildResult Balance(const std::string& args, const fs::path& out) {
        return testsupport::RunShell(std::string(DRIFTRAILS_TOOL_EXE) + " balance " + args + " --out " + out.string() +
                          " 2>" + (dir / "stderr.txt").string());
    }
    fs::path dir;
};

// Both runs share tracks, races and seed and differ in the job count and the output folder, so
// neither of these may show in the CSV or on standard output.
TEST_F(BalanceToolTest, TheTableIsTheSameWhateverTheNumberOfJobs) {
    auto one = Balance("--tracks 1-2 --races 3 --seed 7 --jobs 1", dir / "one");
    auto three = Balance("--tracks 1-2 --races 3 --seed 7 --jobs 3", dir / "three");
    ASSERT_EQ(one.exitCode, 0) << ReadAll(dir / "stderr.txt");
    ASSERT_EQ(three.exitCode, 0) << ReadAll(dir / "stderr.txt");
    const std::string csv = ReadAll(dir / "one" / "balance.csv");
    EXPECT_EQ(csv, ReadAll(dir / "three" / "balance.csv"));
    EXPECT_EQ(one.out, three.out);

    std::istringstream rows(csv);
    std::string header, line;
    std::getline(rows, header);
    EXPECT_EQ(header.rfind("track,bonus,races,failed,three_star_rate", 0), 0u);
    int count = 0;
    while (std::getline(rows, line)) {
        ++count;
        // The prefix pins track, bonus, races and failed: the second row has to begin with
        // "2,0,3,0,", which also fixes the rows in track order.
        EXPECT_EQ(line.rfind(std::to_string(count) + ",0,3,0,", 0), 0u) << line; // three races played, none failed
    }
    EXPECT_EQ(count, 2);
    const std::string png = ReadAll(dir / "one" / "balance.png");
    ASSERT_GE(png.size(), 8u);
    // A PNG signature is eight bytes long, with the letters at positions 1 to 3 after a non-ASCII
    // first byte.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(BalanceToolTest, ADesignDocumentUnderTestChangesTheOutcome) {
    // The shipped document gives three stars on track 1; asking for five times the target takes them all away.
    std::ifstream in(std::string(DRIFT_SOURCE_ASSETS) + "/DB/dictionaries.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    doc["trackScoresSettings"]["scoresPartToStars"] = {0.55, 5.0};
    // The temporary stream is closed at the end of this statement, so the document is complete on
    // disk before the tool reads it.
    std::ofstream(dir / "hard.json") << doc.dump(2);

    auto shipped = Balance("--tracks 1 --races 2 --seed 3", dir / "shipped");
    // Same track, races and seed as the shipped run, which leaves the document as the only
    // difference.
    auto hard = Balance("--tracks 1 --races 2 --seed 3 --dictionaries " + (dir / "hard.json").string(), dir / "hard");
    ASSERT_EQ(shipped.exitCode, 0) << ReadAll(dir / "stderr.txt");
    ASSERT_EQ(hard.exitCode, 0) << ReadAll(dir / "stderr.txt");
    // Skips the header and reads five cells of the first data row, keeping the last:
    // three_star_rate is the fifth column, so "1,0,2,0,0.5" gives 0.5. A missing row leaves the
    // cell empty and std::stod throws, which fails the test.
    auto rate = [](const std::string& csv) {
        std::istringstream rows(csv);
        std::string line, cell;
        std::getline(rows, line);
        std::getline(rows, line);
        std::istringstream cells(line);
        for (int i = 0; i < 5; ++i) std::getline(cells, cell, ',');
        return std::stod(cell);
    };
    EXPECT_GT(rate(ReadAll(dir / "shipped" / "balance.csv")), 0.0);
    EXPECT_EQ(rate(ReadAll(dir / "hard" / "balance.csv")), 0.0);
}

// Exit code 2 alone is not enough: the usage text must be on standard error too, for bad values as
// well as for an unknown option.
TEST_F(BalanceToolTest, BadOptionsAreRefusedWithUsage) {
    for (const char* args : {"--tracks 3-1", "--races 0", "--skill 2", "--upgrades 1,2", "--frobnicate"}) {
        auto r = Balance(args, dir / "bad");
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(ReadAll(dir / "stderr.txt").find("usage: driftrails-tool balance"), std::string::npos) << args;
    }
}

} // namespace
