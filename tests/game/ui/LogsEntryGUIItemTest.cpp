/*
 * Checks a single row of the log console: its colour, its text and its size. Each test with a row
 * puts one record into the log manager, opens the console through its button and reads the row
 * that the panel built from it.
 */
#include "ConsoleFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/ui/LogsEntryGUIItem.h"

using drift::LogsEntryGUIItem;
using drift::LogType;

namespace {

TEST_F(ConsoleTest, RowColoursFollowTheSeverity) {
    const engine::Color red{1, 0, 0, 1}, yellow{1, 0.92f, 0.016f, 1}, white = engine::Color::white();
    struct Case {
        LogType type;
        engine::Color colour;
    };
    // Three severities share red, so a failed assertion stands out as much as an error.
    const Case cases[] = {{LogType::Error, red},     {LogType::Assert, red}, {LogType::Exception, red},
                          {LogType::Warning, yellow}, {LogType::Log, white}};
    for (const Case& c : cases) EXPECT_EQ(LogsEntryGUIItem::GetColorByLogType(c.type), c.colour) << int(c.type);
}

TEST_F(ConsoleTest, TheSizeButtonTogglesARowBetweenSmallAndBig) {
    logs->logs = {{"Assertion failed", "at Track::Build\nat Track::Start", LogType::Assert}};
    logs->OnLogsButtonClick();
    ASSERT_EQ(panel()->items.size(), 1u);
    LogsEntryGUIItem* row = panel()->items[0].get();
    EXPECT_EQ(row->logText->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(row->logText->text(), "Assertion failed\nat Track::Build\nat Track::Start");

    auto* rect = row->gameObject()->GetComponent<engine::RectTransform>();
    auto* layout = row->gameObject()->GetComponent<engine::LayoutElement>();
    auto* sizeButton = row->gameObject()->GetComponentInChildren<engine::Button>();
    ASSERT_TRUE(sizeButton);
    EXPECT_EQ(rect->rect().height, 100.f);
    // The row starts at 100, so the first click must enlarge it. The third shows that it can grow
    // again after shrinking.
    for (float expected : {600.f, 100.f, 600.f}) {
        sizeButton->Click();
        EXPECT_EQ(rect->rect().height, expected);
        EXPECT_EQ(layout->minHeight(), expected);
        EXPECT_EQ(row->smallSized, expected == 100.f);
    }
}

TEST_F(ConsoleTest, TabsAreShownAsSpaces) {
    logs->logs = {{"[States] \tENTER: Root", "", LogType::Log}};
    logs->OnLogsButtonClick();
    // The tab becomes four spaces, which makes five with the one before it. The line break at the
    // end stays even though the stack is empty.
    EXPECT_EQ(panel()->items[0]->logText->text(), "[States]     ENTER: Root\n");
    EXPECT_EQ(panel()->items[0]->dataItem().condition, "[States] \tENTER: Root") << "the record itself is kept";
}

} // namespace
