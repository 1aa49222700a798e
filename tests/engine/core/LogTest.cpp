/*
 * Opens the same log path twice, so the first run's text must move to the ".1" file, then logs a
 * million-byte warning that must come out shortened with its original size noted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/DataLimits.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogTest, TheLastRunsLogIsKeptAndHugeLinesAreCut) {
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("driftrails-log-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "driftrails.log").string();
    engine::Log::SetConsoleEnabled(false);
    ASSERT_TRUE(engine::Log::SetLogFile(path));
    engine::Log::Info("first run");
    ASSERT_TRUE(engine::Log::SetLogFile(path));
    engine::Log::Warning(std::string(1'000'000, 'x')); // a damaged record quoted whole
    engine::Log::SetLogFile("");
    engine::Log::SetConsoleEnabled(true);

    EXPECT_EQ(Read(path + ".1"), "[I] first run\n");
    std::string second = Read(path);
    // The extra 100 bytes leave room for what surrounds the kept text, such as the note with the
    // size.
    EXPECT_LT(second.size(), engine::limits::MAX_LOG_LINE + 100);
    EXPECT_NE(second.find("(1000000 bytes, cut)"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
