#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Opening a link starts the system's opener; once it is gone nothing of it stays behind as a zombie
// child of the game.
TEST(ApplicationTest, OpeningLinksLeavesNoChildBehind) {
    // No opener on the PATH: the child fails at once, as a quick opener would finish.
    char pattern[] = "/tmp/app-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", pattern, 1);

    auto& app = engine::Application::Get();
    engine::AppConfig config;
    config.programName = "driftrails-test";
    config.withoutDataDir = true; // windowed (not headless), so links are really opened
    app.Init(config);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(app.OpenURL("https://example.org/privacy"));
    setenv("PATH", oldPath.c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    int status = 0;
    pid_t child = waitpid(-1, &status, WNOHANG);
    EXPECT_EQ(child, -1) << "a child of the game is left: " << child;
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
    app.Reset();
    std::filesystem::remove_all(pattern);
}

} // namespace
