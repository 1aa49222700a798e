#include "GUIFixture.h"

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ui/MessagePanel.h"
#include "game/ui/QuitPanel.h"
#include "game/ui/StartScreenPanel.h"
#include "support/LogCapture.h"

using drift::BaseGUIPanel;
using drift::GUIManager;
using drift::MessagePanel;
using drift::QuitPanel;
using drift::StartScreenPanel;

namespace {

// A panel class with no template under "ResAB/GUI/Panels/".
class PanelWithoutTemplate : public BaseGUIPanel {};

class GUIManagerTest : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        root = MakeScreenRoot();
        shown.clear();
        BaseGUIPanel::onShowPanel.Clear();
        BaseGUIPanel::onShowPanel.Add(engine::Delegate<void(BaseGUIPanel*)>([this](BaseGUIPanel* p) { shown.push_back(p); }));
    }
    void TearDown() override {
        BaseGUIPanel::onShowPanel.Clear();
        GUIFixture::TearDown();
    }
    drift::BaseCanvas* root = nullptr;
    std::vector<BaseGUIPanel*> shown;
};

TEST_F(GUIManagerTest, ShowCreatesThePanelOnceUnderTheMainRootAndBringsItToTheFrontEachTime) {
    StartScreenPanel* quit = manager->Show<StartScreenPanel>();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->transform()->parent(), root->transform());
    EXPECT_TRUE(manager->IsActive<StartScreenPanel>());
    MessagePanel* message = manager->Show<MessagePanel>();
    EXPECT_EQ(message->transform()->GetSiblingIndex(), 1);

    EXPECT_EQ(manager->Show<StartScreenPanel>(), quit);
    EXPECT_EQ(manager->panelsInstances().size(), 2u);
    EXPECT_EQ(quit->transform()->GetSiblingIndex(), 1); // in front again
    EXPECT_EQ((std::vector<BaseGUIPanel*>{quit, message, quit}), shown);

    // GetPanel neither shows nor reorders; Hide only deactivates.
    EXPECT_EQ(manager->GetPanel<MessagePanel>(), message);
    EXPECT_EQ(quit->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(manager->Hide<StartScreenPanel>(), quit);
    EXPECT_FALSE(manager->IsActive<StartScreenPanel>());
    EXPECT_EQ(manager->GetPanelFromInstances<StartScreenPanel>(), quit);
}

TEST_F(GUIManagerTest, FindsOnlyTheExactClassAndNeverCreatesWhenLookingUp) {
    EXPECT_EQ(manager->GetPanelFromInstances<QuitPanel>(), nullptr);
    EXPECT_TRUE(manager->panelsInstances().empty());
    manager->GetPanel<QuitPanel>();
    // QuitPanel derives from BaseGUIPanel, which is not a match.
    EXPECT_EQ(manager->GetPanelFromInstances<BaseGUIPanel>(), nullptr);
    EXPECT_NE(manager->GetPanelFromInstances<QuitPanel>(), nullptr);
    EXPECT_FALSE(manager->IsActive<MessagePanel>());
}

TEST_F(GUIManagerTest, AMissingTemplateAddsNothingAndAMissingRootStillCreatesThePanel) {
    LogCapture log;
    EXPECT_EQ(manager->Show<PanelWithoutTemplate>(), nullptr);
    EXPECT_TRUE(log.Contains("Panel template not found: ResAB/GUI/Panels/PanelWithoutTemplate"));
    EXPECT_TRUE(manager->panelsInstances().empty());

    engine::Destroy(root->gameObject());
    Frames(1);
    StartScreenPanel* quit = manager->Show<StartScreenPanel>();
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(log.Contains("canvas == null!"));
    EXPECT_EQ(quit->transform()->parent(), nullptr);
}

// The quit dialog may be opened while the next scene loads behind the loading screen: it sits on a
// canvas of the persistent manager, above the loading screen, and the load does not take it away.
TEST_F(GUIManagerTest, TheQuitDialogSurvivesASceneLoadAndStaysAboveTheLoadingScreen) {
    QuitPanel* quit = manager->Show<QuitPanel>();
    ASSERT_NE(quit, nullptr);
    engine::Transform* dialogRoot = quit->transform()->parent();
    ASSERT_NE(dialogRoot, nullptr);
    EXPECT_NE(dialogRoot, root->transform());
    EXPECT_GT(dialogRoot->gameObject()->GetComponent<engine::Canvas>()->sortingOrder, 100); // the loading screen's
    engine::Destroy(root->gameObject()); // what a scene load does to the old screen root
    Frames(2);
    EXPECT_TRUE(manager->IsActive<QuitPanel>());
    EXPECT_EQ(manager->GetPanelFromInstances<QuitPanel>(), quit);
}

TEST_F(GUIManagerTest, BackKeyGoesToTheLatestCreatedVisiblePanelThatAcceptsIt) {
    int closed = 0;
    QuitPanel* quit = manager->Show<QuitPanel>();
    MessagePanel::Show("Header", "Text", [&] { ++closed; });
    MessagePanel* message = manager->GetPanelFromInstances<MessagePanel>();
    // Drawing order does not matter, creation order does.
    manager->BringToFront<QuitPanel>();

    Back();
    EXPECT_FALSE(manager->IsActive<MessagePanel>());
    EXPECT_TRUE(manager->IsActive<QuitPanel>());
    EXPECT_EQ(closed, 1);

    Back(); // the later panel is hidden now: the earlier one reacts
    EXPECT_FALSE(manager->IsActive<QuitPanel>());
    EXPECT_EQ(closed, 1);

    // Nobody accepting: nothing happens.
    manager->Show<QuitPanel>();
    quit->canReceiveGlobalBackButtonClick = false;
    message->Show();
    message->setEnabled(false); // a disabled component is skipped like a hidden one
    Back();
    EXPECT_TRUE(manager->IsActive<QuitPanel>());
    EXPECT_TRUE(manager->IsActive<MessagePanel>());
    EXPECT_EQ(closed, 1);
}

TEST_F(GUIManagerTest, MessageBoxShowsItsTextsAsGivenAndCallsItsCallbackOnce) {
    drift::LocalizationManager::SetLanguage(drift::SystemLanguage::English);
    int called = 0;
    MessagePanel* box = MessagePanel::Show("common_ok", "Line one", [&] { ++called; });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box->gameObject(), "Window/Header"), "common_ok"); // no lookup
    EXPECT_EQ(TextOf(box->gameObject(), "Window/Message"), "Line one");
    Back();
    EXPECT_EQ(called, 1);
    box->OnOkButtonClick();
    EXPECT_EQ(called, 1);

    // A throwing callback is logged; the box is closed anyway.
    LogCapture log;
    MessagePanel::Show("H", "M", [] { throw std::runtime_error("listener failed"); });
    box->OnOkButtonClick();
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("listener failed"));
}

TEST_F(GUIManagerTest, QuitPanelYesQuitsAndNoHides) {
    QuitPanel* quit = manager->Show<QuitPanel>();
    quit->OnNoButtonClick();
    EXPECT_FALSE(manager->IsActive<QuitPanel>());
    EXPECT_FALSE(engine::Application::Get().quitRequested());
    manager->Show<QuitPanel>()->OnYesButtonClick();
    EXPECT_TRUE(engine::Application::Get().quitRequested());
}

TEST_F(GUIManagerTest, StartScreenPanelOffersToQuitOnTheBackKey) {
    manager->Show<drift::StartScreenPanel>();
    Back();
    EXPECT_TRUE(manager->IsActive<QuitPanel>());
    EXPECT_TRUE(manager->IsActive<drift::StartScreenPanel>());
    Back(); // the quit dialog came later: it closes, the start screen stays
    EXPECT_FALSE(manager->IsActive<QuitPanel>());
}

TEST_F(GUIManagerTest, TheLatestScreenRootIsMainAndTaggedRootsAreFoundAfterASceneLoad) {
    LogCapture log;
    drift::BaseCanvas* second = MakeScreenRoot("Second", false);
    EXPECT_EQ(manager->mainCanvasGO(), second->gameObject());
    manager->UpdateMainContextGO(); // only tagged roots count here
    EXPECT_EQ(manager->mainCanvasGO(), root->gameObject());
    EXPECT_TRUE(log.Contains("Canvas founded: Canvas"));
    EXPECT_FALSE(log.Contains("Founded more than 1 main canvases!!111"));

    drift::BaseCanvas* third = MakeScreenRoot("Third");
    manager->UpdateMainContextGO();
    EXPECT_TRUE(log.Contains("Founded more than 1 main canvases!!111"));
    EXPECT_EQ(manager->mainCanvasGO(), third->gameObject()); // the last one found
    // 1920 reference pixels high on a 960-pixel screen.
    engine::Input::SetScreenSize(540, 960);
    EXPECT_FLOAT_EQ(manager->GetCanvasScale(), 0.5f);
}

TEST_F(GUIManagerTest, DestroyedPanelsLeaveTheList) {
    QuitPanel* quit = manager->Show<QuitPanel>();
    manager->Show<MessagePanel>();
    engine::Destroy(quit->gameObject());
    Frames(1);
    ASSERT_EQ(manager->panelsInstances().size(), 1u);
    EXPECT_EQ(manager->GetPanelFromInstances<QuitPanel>(), nullptr);
    EXPECT_NE(manager->Show<QuitPanel>(), nullptr); // made again on demand
}

TEST_F(GUIManagerTest, ButtonPressAnimationShrinksAndRestoresEvenWhenThePanelHides) {
    QuitPanel* quit = manager->Show<QuitPanel>();
    auto* yes = quit->transform()->Find("Window/Buttons/Yes")->gameObject();
    quit->PlayButtonPressAnimation(yes->GetComponent<engine::Button>());
    EXPECT_FLOAT_EQ(yes->transform()->localScale().x, BaseGUIPanel::PRESS_SCALE);
    Frames(5);
    EXPECT_GT(yes->transform()->localScale().x, BaseGUIPanel::PRESS_SCALE);
    EXPECT_LT(yes->transform()->localScale().x, 1.f);
    Frames(6);
    EXPECT_FLOAT_EQ(yes->transform()->localScale().x, 1.f);

    // Hidden mid-way ("no" both animates and closes): shown again at full size.
    quit->PlayButtonPressAnimation(yes->GetComponent<engine::Button>());
    quit->Hide();
    EXPECT_FLOAT_EQ(yes->transform()->localScale().x, 1.f);
}

} // namespace
