/*
 * Checks the log console's list from opening to closing. Opening builds a row for each stored
 * message and subscribes to new ones, which are then appended while the panel is open. Heights,
 * the container's size and the hiding of rows off the screen are settled only in a periodic layout
 * pass, so some tests run frames until that pass. Closing removes the rows and the subscription,
 * and the stored messages remain for the next opening.
 */
#include "ConsoleFixture.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Text.h"
#include "game/ui/LogsEntryGUIItem.h"

using drift::DebugLogManager;
using drift::LogsEntryGUIItem;
using drift::LogsPanel;
using drift::LogType;

namespace {

class LogsPanelTest : public ConsoleTest {
protected:
    // A known history instead of the start-up lines.
    void SetHistory(int count) {
        logs->logs.clear();
        for (int i = 0; i < count; ++i) logs->logs.push_back({"line " + std::to_string(i), "", LogType::Log});
    }
    // The button is a toggle: the same click closes a console that is already open, so this is
    // only for a closed one.
    LogsPanel* Open() {
        logs->OnLogsButtonClick();
        return panel();
    }
    static std::string TextOf(LogsEntryGUIItem* row) { return row->logText->text(); }
    // Positions go negative downwards: with rows 100 high, the third one stands at -200.
    static float Top(LogsEntryGUIItem* row) {
        return row->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition().y;
    }
    // Frames until the next layout pass has run.
    void UntilLayoutPass() {
        // Runs at least one frame even if the current one is already a multiple of the period, so
        // changes made just before the call are covered by a fresh pass.
        do Frames(1);
        while (engine::Time::frameCount() % LogsPanel::LAYOUT_FRAMES_PERIOD != 0);
    }
};

TEST_F(LogsPanelTest, ShowsOneRowPerStoredMessageInOrderAndKeepsGrowingWhileOpen) {
    SetHistory(3);
    logs->logs[1] = {"boom", "at Car::Update", LogType::Exception};
    LogsPanel* p = Open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->items.size(), 3u);
    EXPECT_EQ(p->itemHeight, 100) << "the row template's height";
    EXPECT_FALSE(p->logEntryPrefab->activeSelf()) << "the row template is hidden";
    EXPECT_EQ(TextOf(p->items[0].get()), "line 0\n");
    EXPECT_EQ(TextOf(p->items[1].get()), "boom\nat Car::Update");
    for (int i = 0; i < 3; ++i) {
        LogsEntryGUIItem* row = p->items[size_t(i)].get();
        EXPECT_EQ(row->transform()->parent()->gameObject(), p->logsParent.get());
        EXPECT_EQ(Top(row), -100.f * float(i));
        EXPECT_TRUE(row->gameObject()->activeSelf());
    }

    engine::Log::Warning("late arrival");
    Frames(1);
    ASSERT_EQ(p->items.size(), 4u) << "appended at once";
    EXPECT_EQ(TextOf(p->items[3].get()), "late arrival\n");
    EXPECT_EQ(p->items[3]->logText->color, LogsEntryGUIItem::GetColorByLogType(LogType::Warning));
    EXPECT_EQ(Top(p->items[3].get()), -300.f);
}

TEST_F(LogsPanelTest, AnOpenConsoleKeepsNoMoreRowsThanTheManagerKeepsLines) {
    SetHistory(int(DebugLogManager::MAX_LOGS));
    LogsPanel* p = Open();
    ASSERT_TRUE(p);
    // The history is already full, so this line pushes out the oldest one. The panel has to drop
    // its first row too, or rows and stored lines would no longer match.
    engine::Log::Info("newest");
    Frames(2);
    ASSERT_EQ(p->items.size(), DebugLogManager::MAX_LOGS);
    EXPECT_EQ(TextOf(p->items.front().get()), logs->logs.front().condition + "\n") << "the same oldest line";
    EXPECT_EQ(TextOf(p->items.back().get()), "newest\n");
    EXPECT_EQ(size_t(p->logsParent->transform()->childCount()), DebugLogManager::MAX_LOGS) << "the dropped row is gone";
}

TEST_F(LogsPanelTest, TheLayoutPassStacksRowsByTheirHeightsAndSizesTheContainer) {
    SetHistory(4);
    LogsPanel* p = Open();
    Frames(1);
    p->items[1]->OnSizeButtonClick(); // 600 high
    Frames(1);
    EXPECT_EQ(Top(p->items[2].get()), -200.f) << "settled only at the next pass";

    UntilLayoutPass();
    std::vector<float> tops;
    for (auto& r : p->items) tops.push_back(Top(r.get()));
    // The second row starts at -100 and is 600 high, so the third moves to -700 and the fourth to
    // -800. The heights add up to 100 + 600 + 100 + 100 = 900, and the container gets 200 more.
    EXPECT_EQ(tops, (std::vector<float>{0, -100, -700, -800}));
    EXPECT_EQ(p->parentRectTransform->rect().height, 900.f + 200.f);
}

TEST_F(LogsPanelTest, RowsOffTheScreenAreHiddenAtTheLayoutPass) {
    SetHistory(40); // 4000 units of rows: far more than the screen
    LogsPanel* p = Open();
    UntilLayoutPass();
    float screenHeight = float(kH);
    int shown = 0;
    for (auto& r : p->items) {
        // The pass looked at where the row was before placing it; rows do not move here.
        float y = r->transform()->position().y;
        EXPECT_EQ(r->gameObject()->activeSelf(), y > 0 && y < screenHeight) << TextOf(r.get());
        shown += r->gameObject()->activeSelf();
    }
    // Both limits are needed: the comparison in the loop would also hold if all rows were shown or
    // all were hidden.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40);
    EXPECT_TRUE(p->items.front()->gameObject()->activeSelf());
    EXPECT_FALSE(p->items.back()->gameObject()->activeSelf());
}

TEST_F(LogsPanelTest, ClosingRemovesTheRowsAndStopsListening) {
    SetHistory(5);
    LogsPanel* p = Open();
    Frames(1);
    // Counted while the panel is open, so closing must give exactly one less and opening again the
    // same number.
    size_t listeners = logs->onNewLogAdded.Count();
    engine::GameObject* container = p->logsParent.get();
    logs->OnLogsButtonClick(); // close
    Frames(1);
    EXPECT_EQ(container->transform()->childCount(), 0);
    EXPECT_EQ(logs->onNewLogAdded.Count(), listeners - 1);
    engine::Log::Info("while closed");
    Frames(1);
    EXPECT_EQ(container->transform()->childCount(), 0);

    logs->OnLogsButtonClick(); // open again: everything stored so far, once
    Frames(1);
    // The line logged while the console was closed is part of the history, so it gets its row now,
    // without any being doubled.
    EXPECT_EQ(p->items.size(), logs->logs.size());
    EXPECT_EQ(size_t(container->transform()->childCount()), logs->logs.size());
    EXPECT_EQ(logs->onNewLogAdded.Count(), listeners);
}

TEST_F(LogsPanelTest, ShowingAnOpenConsoleAgainDoesNotDoubleTheRows) {
    SetHistory(3);
    Open();
    Frames(1);
    // Goes through the manager because the button would close the open console. The rows must be
    // rebuilt or kept, not added a second time.
    gui->Show<LogsPanel>();
    Frames(1);
    EXPECT_EQ(panel()->items.size(), 3u);
    EXPECT_EQ(panel()->logsParent->transform()->childCount(), 3);
    engine::Log::Info("once");
    Frames(1);
    EXPECT_EQ(panel()->items.size(), 4u) << "subscribed once";
}

TEST_F(LogsPanelTest, TheBackKeyClosesTheConsole) {
    Open();
    Frames(1);
    engine::ScriptedInput keys;
    // The key is set for the coming frame, the one that Frames(1) runs below.
    keys.AddKey({engine::Time::frameCount() + 1, engine::Key::Escape});
    engine::Application::Get().SetScriptedInput(&keys);
    Frames(1);
    // The script is a local object, so the application has to let go of it before the test
    // returns.
    engine::Application::Get().SetScriptedInput(nullptr);
    EXPECT_FALSE(PanelOpen());
}

} // namespace
