/*
 * Tests the in-game log console: what its manager records, and when its on-screen button shows,
 * moves and opens the panel. Lines logged on the main thread are in the history at once, while
 * lines from other threads wait for the next frame. Taps, the developer switch and changes to the
 * button's place also need frames to take effect, which is why the tests run some between an
 * action and its check.
 */
#include "ConsoleFixture.h"

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "game/ui/DrivingTuningPanel.h"

using drift::DebugLogManager;
using drift::LogType;

namespace {

using Entry = DebugLogManager::LogEntry;
using Handler = engine::Delegate<void(const Entry&)>;

// The entries recorded since `from`, as "type:condition|stackTrace".
std::vector<std::string> Since(const DebugLogManager& m, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < m.logs.size(); ++i)
        out.push_back(std::to_string(int(m.logs[i].type)) + ":" + m.logs[i].condition + "|" + m.logs[i].stackTrace);
    return out;
}

TEST_F(ConsoleTest, RecordsEveryLineInOrderFromCreationUntilDestruction) {
    // Subscribed before asking for its dependencies: a fresh registry's search line is its first entry.
    drift::DI::DependencyInjector::ClearAll();
    auto* fresh = engine::GameObject::Create("Second")->AddComponent<DebugLogManager>();
    ASSERT_FALSE(fresh->logs.empty());
    EXPECT_EQ(fresh->logs.front().condition,
              "Startup logging: DI searches for the instance of the type GUIManager. Result = GUI (GUIManager)");
    EXPECT_EQ(fresh->m_guiManager.get(), gui);
    // A second manager would record lines too, so it is removed, and the frame completes the
    // removal before the real checks begin.
    engine::Destroy(fresh->gameObject());
    Frames(1);

    std::vector<std::string> raised;
    auto handler = Handler([&](const Entry& e) { raised.push_back(e.condition); });
    logs->onNewLogAdded.Add(handler);

    size_t from = logs->logs.size();
    engine::Log::Info("one");
    engine::Log::Warning("two");
    engine::Log::Error("three", "at Somewhere()");
    // The digit is the log type: 3 for Info, 2 for Warning and 0 for Error. Only the error was
    // given a stack trace, so the other entries end at the bar.
    EXPECT_EQ(Since(*logs, from), (std::vector<std::string>{"3:one|", "2:two|", "0:three|at Somewhere()"}));
    EXPECT_EQ(raised, (std::vector<std::string>{"one", "two", "three"}));

    // The Ref turns false once the object is destroyed, which a plain pointer can't show. The
    // fixture's logs pointer must not be used after this.
    engine::Ref<DebugLogManager> ref = logs;
    engine::Destroy(logs->gameObject());
    Frames(1);
    ASSERT_FALSE(ref);
    engine::Log::Info("after"); // no listener left behind to call into freed memory
}

TEST_F(ConsoleTest, LinesFromOtherThreadsAreRecordedOnTheMainThreadInOrder) {
    size_t from = logs->logs.size();
    std::thread worker([] {
        for (int i = 0; i < 3; ++i) engine::Log::Info("worker " + std::to_string(i));
    });
    // After the join all three lines have certainly been logged, so an unchanged size means they
    // are waiting and not merely late.
    worker.join();
    EXPECT_EQ(logs->logs.size(), from) << "not touched off the main thread";
    Frames(1);
    EXPECT_EQ(Since(*logs, from), (std::vector<std::string>{"3:worker 0|", "3:worker 1|", "3:worker 2|"}));
}

TEST_F(ConsoleTest, AFullConsoleDropsItsOldestLinesSoALongSessionDoesNotGrow) {
    const size_t extra = 5;
    for (size_t i = 0; i < DebugLogManager::MAX_LOGS + extra; ++i) engine::Log::Info("line " + std::to_string(i));
    ASSERT_EQ(logs->logs.size(), DebugLogManager::MAX_LOGS);
    EXPECT_EQ(logs->logs.front().condition, "line " + std::to_string(extra));
    EXPECT_EQ(logs->logs.back().condition, "line " + std::to_string(DebugLogManager::MAX_LOGS + extra - 1));
}

TEST_F(ConsoleTest, TheLogsButtonOpensAndThenClosesTheConsole) {
    engine::GameObject* button = logs->buttonObject();
    ASSERT_TRUE(button);
    engine::Rect r = button->GetComponent<engine::RectTransform>()->screenRect();
    // buttonRect is in pixels from the top-left corner; the screen's origin is bottom-left.
    EXPECT_EQ(r, (engine::Rect{20, kH - 540.f, 100, 100}));
    EXPECT_EQ(button->GetComponentInChildren<engine::Text>()->text(), "LOGS");
    engine::Vector2 centre{70, kH - 490.f};

    Tap(centre);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(panel()->transform()->parent()->gameObject()->name(), "MainCanvas");
    // The same spot is tapped while the console is open, so the panel must not cover the button or
    // take its taps.
    Tap(centre);
    EXPECT_FALSE(PanelOpen());
    Tap(centre);
    EXPECT_TRUE(PanelOpen()) << "opens again";
    EXPECT_EQ(gui->panelsInstances().size(), 1u) << "the same panel";
}

TEST_F(ConsoleTest, WithoutTheDeveloperToolsTheButtonIsHiddenAndAPressThereOpensNothing) {
    drift::DevTools::SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(logs->buttonObject()->activeInHierarchy());
    // Taps where the button would be, to show that hiding it also stops it from taking presses.
    Tap({70, kH - 490.f});
    EXPECT_FALSE(PanelOpen());
    drift::DevTools::SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(logs->buttonObject()->activeInHierarchy());
}

TEST_F(ConsoleTest, TheButtonFollowsItsRectangleAndAScriptedPress) {
    logs->buttonRect = {40, 100, 160, 80};
    Frames(1);
    // The top offset is turned round for the bottom-left origin: 1920 - 100 - 80 gives 1740, which
    // is kH - 180.
    EXPECT_EQ(logs->buttonObject()->GetComponent<engine::RectTransform>()->screenRect(),
              (engine::Rect{40, kH - 180.f, 160, 80}));

    DebugLogManager::SetPressButtonAtFrame(engine::Time::frameCount() + 3);
    Frames(2);
    EXPECT_FALSE(panel());
    Frames(1);
    EXPECT_TRUE(PanelOpen());
    // A second press would close the panel again, so finding it still open after five frames
    // proves there was only one.
    Frames(5);
    EXPECT_TRUE(PanelOpen()) << "pressed once";
}

} // namespace

// On a small phone the tuning rows run under the button's usual place: the button steps up into the
// panel's title band while it is open, and goes back when it closes.
namespace {
TEST_F(ConsoleTest, TheButtonCoversNoTuningRow) {
    engine::Input::SetScreenSize(540, 960);
    auto* scaler = gui->GetAnyCanvasGO()->GetComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // Matching the height alone gives a scale of 960 / 1920, so the panel's layout is drawn at
    // half size while the button keeps its size in pixels.
    scaler->matchWidthOrHeight = 1;
    auto* tuning = gui->Show<drift::DrivingTuningPanel>();
    ASSERT_TRUE(tuning);
    Frames(2);
    auto rectOf = [](engine::GameObject* go) { return go->GetComponent<engine::RectTransform>()->screenRect(); };
    engine::Rect button = rectOf(logs->buttonObject());
    int rows = 0;
    for (engine::Transform* row : tuning->itemsParent->transform()->children()) {
        if (!row->gameObject()->activeInHierarchy()) continue;
        ++rows;
        engine::Rect r = rectOf(row->gameObject());
        // Two rectangles are apart when one ends before the other begins on either axis; edges
        // that just touch count as apart.
        bool apart = r.y >= button.y + button.height || button.y >= r.y + r.height || r.x >= button.x + button.width ||
                     button.x >= r.x + r.width;
        EXPECT_TRUE(apart) << "row " << rows << " at y " << r.y << ", the button at y " << button.y;
    }
    // Without this the test would pass with no visible rows to compare.
    EXPECT_GT(rows, 2);
    gui->Hide<drift::DrivingTuningPanel>();
    Frames(1);
    // The usual place is measured in screen pixels, so the offsets 20 and 540 and the size of 100
    // are the same as on the larger screen.
    EXPECT_EQ(rectOf(logs->buttonObject()), (engine::Rect{20, 960 - 540.f, 100, 100}));
}
} // namespace
