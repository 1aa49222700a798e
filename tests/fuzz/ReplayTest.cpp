// Every stored fuzz input (the seed corpora and every finding) replayed through its target as a normal
// test, so a fixed crash stays fixed without clang or a fuzzing run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

TEST(FuzzReplay, EveryStoredInputIsHandled) {
    fuzz::SetUp();
    const fs::path root = fs::path(DRIFT_SOURCE_ASSETS).parent_path() / "tests" / "fuzz" / "corpus";
    int replayed = 0;
    for (const auto& target : fuzz::AllTargets()) {
        fs::path dir = root / target.name;
        ASSERT_TRUE(fs::is_directory(dir)) << "no corpus for " << target.name;
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++files;
        }
        EXPECT_GT(files, 0) << target.name;
        replayed += files;
    }
    RecordProperty("replayed", replayed);
}
