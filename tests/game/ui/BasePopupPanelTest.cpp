/*
 * Opens the shared popup through its presets and reads the outcome back from the live object tree:
 * texts, button row and what the back key does. One popup object serves all presets, so each call
 * has to replace the previous call's buttons, which stay in the tree until a frame has run. The
 * last tests add a game manager, through which the popup quits the application and the panel
 * manager checks the player's balance.
 */
#include "GUIFixture.h"

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/TextLocalization.h"
#include "support/LogCapture.h"

using drift::BasePopupPanel;

namespace {

class BasePopupPanelTest : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        MakeScreenRoot();
        // The language is static and one test switches it to Russian, so it is set again before
        // each test.
        drift::LocalizationManager::SetLanguage(drift::SystemLanguage::English);
        popup = manager->GetPanel<BasePopupPanel>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use popup
        // without checking it.
        ASSERT_NE(popup, nullptr);
    }

    // The live buttons of the row, in order: their label keys and their shown labels.
    std::vector<engine::GameObject*> Buttons() const {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* c : popup->buttonsParent->transform()->children())
            if (c->gameObject()->activeSelf() && !c->gameObject()->destroyQueued()) out.push_back(c->gameObject());
        return out;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        // Compares localization keys instead of shown labels, so the expected rows do not depend
        // on the language.
        for (auto* b : Buttons()) out.push_back(b->GetComponentInChildren<drift::TextLocalization>(true)->key);
        return out;
    }
    // at() throws when the row is shorter than expected, where plain indexing would read past the
    // end.
    std::string Label(size_t i) const { return Buttons().at(i)->GetComponentInChildren<engine::Text>(true)->text(); }
    std::string Header() const { return TextOf(popup->gameObject(), "Window/Header"); }
    std::string Message() const { return TextOf(popup->gameObject(), "Window/Message"); }
    void Press(size_t i) { Buttons().at(i)->GetComponent<engine::Button>()->Click(); }
    bool Open() const { return popup->gameObject()->activeSelf(); }
    // The registry remembers a search that found nothing; start it afresh once the hub exists.
    drift::GDManager* MakeGameManager() {
        auto* gd = engine::GameObject::Create("Managers")->AddComponent<drift::GDManager>();
        drift::DI::DependencyInjector::ClearAll();
        // Clearing the registry is not enough: the panel manager did its lookup before the hub
        // existed, so it has to be injected again.
        drift::DI::DependencyInjector::MakeDependenciesInjected(manager);
        return gd;
    }

    BasePopupPanel* popup = nullptr;
};

// Each preset's texts, buttons in order, and what the back key calls ("" when it only closes,
// "off" when the dialog ignores it).
TEST_F(BasePopupPanelTest, PresetsFillTheDialog) {
    std::vector<std::string> calls;
    // Makes a callback that records its name. The inner lambda copies the name and refers to the
    // shared list, which is emptied before each case.
    auto call = [&calls](const char* name) { return [&calls, name] { calls.push_back(name); }; };
    // The presets are wrapped in functions so that each opens inside the loop and not while the
    // table is built. Keys are listed in row order, which differs between presets: buying puts
    // cancel first, saving to the cloud puts it last. The money warning is also given a "free"
    // callback, but its expected row has no button for it.
    struct Case {
        const char* name;
        std::function<void()> show;
        std::string header, message;
        std::vector<std::string> keys;
        std::string back;
    } cases[] = {
        {"ShowMessage", [&] { popup->ShowMessage("dialogs_exit", "dialogs_wanna_quit", call("ok")); },
         "EXIT", "Do you really want to quit the game?", {"common_ok"}, "ok"},
        {"ShowMessageLocalized", [&] { popup->ShowMessageLocalized("Plain header", "Plain text", call("ok")); },
         "Plain header", "Plain text", {"common_ok"}, "ok"},
        {"ShowBuyConfirmation", [&] { popup->ShowBuyConfirmation("Nitro", 250, call("cancel"), call("buy")); },
         "BUY ITEM", "Do you want to buy Nitro for 250?", {"common_cancel", "common_buy"}, "cancel"},
        {"ShowUnlockConfirmation", [&] { popup->ShowUnlockConfirmation("Falcon", 12, call("cancel"), call("ok")); },
         "UNLOCK", "Unlock Falcon for 12?", {"common_cancel", "dialogs_unlock"}, "cancel"},
        {"ShowNotEnoughMoneyWarning", [&] { popup->ShowNotEnoughMoneyWarning(70, false, call("cancel"), call("free"), call("buy")); },
         "NEED MORE GEMS!", "You need 70 more gems for this.", {"common_cancel", "common_buy"}, "cancel"},
        {"ShowCloseApplicationConfirmation", [&] { popup->ShowCloseApplicationConfirmation(); },
         "EXIT", "Do you really want to quit the game?", {"dialogs_exit", "dialogs_keep_playing"}, ""},
        {"ShowNoVideoAdsMessage", [&] { popup->ShowNoVideoAdsMessage(call("ok")); },
         "NO VIDEOS", "There are no videos to watch right now.\nPlease try again later.", {"common_ok"}, "ok"},
        {"ShowSaveOnCloudConfirmation", [&] { popup->ShowSaveOnCloudConfirmation(call("cancel"), call("save")); },
         "PROGRESS SYNC", "Save your progress to the cloud? You can then continue on another device.",
         {"common_save", "common_cancel"}, "cancel"},
        {"SelectLocalOrCloudProfile", [&] { popup->SelectLocalOrCloudProfile(call("local"), call("cloud")); },
         "SAVED PROGRESS FOUND",
         "Your cloud save differs from the progress on this device. Which one do you want to keep?",
         {"dialogs_cloud_profile", "dialogs_local_profile"}, "off"},
        {"ShowSyncIsNotAvailableMessage", [&] { popup->ShowSyncIsNotAvailableMessage(call("ok")); },
         "SYNC UNAVAILABLE",
         "Cloud saving is not available right now. Sign in to the game services and try again.", {"common_ok"}, "ok"},
        {"ShowCloseTutorialConfirmation", [&] { popup->ShowCloseTutorialConfirmation(call("skip"), call("cancel")); },
         "TUTORIAL", "Skip the tutorial? You can always learn the controls on the first track.",
         {"common_skip", "common_cancel"}, "cancel"},
        {"ShowNotEnoughCupsWarning", [&] { popup->ShowNotEnoughCupsWarning(3); },
         "Not enough cups", "Win 3 more cups to open this.", {"common_ok"}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.show();
        Frames(1); // the previous preset's buttons are gone for good
        ASSERT_TRUE(Open());
        EXPECT_EQ(Header(), c.header);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Keys(), c.keys);
        // The popup must be the last child of its parent, for example index 4 of 5, so that no
        // other panel comes after it.
        EXPECT_EQ(popup->transform()->GetSiblingIndex(), popup->transform()->parent()->childCount() - 1);
        Back();
        if (c.back == "off") {
            EXPECT_TRUE(Open());
            EXPECT_TRUE(calls.empty());
            // The back key was ignored, so the dialog is closed by hand before the next case.
            popup->Hide();
        } else {
            EXPECT_FALSE(Open());
            // One press gives at most one call. For presets with an empty `back`, such as the exit
            // confirmation, the dialog closes and the list stays empty.
            EXPECT_EQ(calls, (c.back.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.back}));
        }
    }
}

TEST_F(BasePopupPanelTest, AButtonClosesTheDialogThenCallsItsCallbackAndLabelsFollowTheLanguage) {
    // Starts as true so that the check below fails both when the callback does not run and when it
    // runs with the dialog still open.
    bool openWhenCalled = true;
    int bought = 0;
    popup->ShowBuyConfirmation("Nitro", 250, {}, [&] {
        openWhenCalled = Open();
        ++bought;
    });
    EXPECT_EQ(Label(0), "CANCEL");
    EXPECT_EQ(Label(1), "BUY");
    // The dialog stays open and no preset is shown again, so the texts already on screen have to
    // change by themselves.
    drift::LocalizationManager::SetLanguage(drift::SystemLanguage::Russian);
    EXPECT_EQ(Label(1), "КУПИТЬ");
    EXPECT_EQ(Header(), "ПОКУПКА");
    Press(1);
    EXPECT_EQ(bought, 1);
    EXPECT_FALSE(openWhenCalled);

    // A throwing callback is logged and swallowed; the dialog is closed already.
    LogCapture log;
    popup->ShowMessage("dialogs_exit", "dialogs_wanna_quit", [] { throw std::runtime_error("button failed"); });
    Press(0);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(log.Contains("button failed"));
}

TEST_F(BasePopupPanelTest, TwoPresetsInARowShowOnlyTheSecondsButtons) {
    popup->ShowBuyConfirmation("Nitro", 250, {}, {});
    popup->ShowMessage("dialogs_exit", "dialogs_wanna_quit", {});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"common_ok"})); // at once, before the old ones are destroyed
    Frames(1);
    // Counts raw children, unlike Keys: after the frame the two buttons of the first preset have
    // really left the tree and one remains.
    EXPECT_EQ(popup->buttonsParent->transform()->childCount(), 1);
    // Both objects are still inactive after two presets, so neither is part of the row shown.
    EXPECT_FALSE(popup->yellowButtonGO->activeSelf());
    EXPECT_FALSE(popup->greenButtonGO->activeSelf());
}

TEST_F(BasePopupPanelTest, TwoButtonMessageWithoutASecondKeyShowsOneButtonAndTheBackKeyOnlyCloses) {
    int first = 0, second = 0;
    // A callback for the second button is passed, but its empty key drops the button. In this form
    // the back key runs neither callback, unlike the single-button ShowMessage, where it acts as
    // OK.
    popup->ShowMessage("dialogs_exit", "dialogs_wanna_quit", "common_yes", [&] { ++first; }, "", [&] { ++second; });
    EXPECT_EQ(Keys(), (std::vector<std::string>{"common_yes"}));
    Back();
    EXPECT_FALSE(Open());
    EXPECT_EQ(first + second, 0);
}

TEST_F(BasePopupPanelTest, CloseApplicationQuitsThroughTheGameManager) {
    // Needed first, because the exit button reaches the application through this manager.
    MakeGameManager();
    popup->ShowCloseApplicationConfirmation();
    Press(1); // keep playing
    // Checked between the two presses, so that the request seen at the end can only come from the
    // exit button at index 0.
    EXPECT_FALSE(engine::Application::Get().quitRequested());
    popup->ShowCloseApplicationConfirmation();
    Press(0);
    EXPECT_TRUE(engine::Application::Get().quitRequested());
}

TEST_F(BasePopupPanelTest, SpendingChecksTheBalanceAndShowsTheMissingAmount) {
    drift::GDManager* gd = MakeGameManager();
    Frames(1); // the manager starts and makes the player's progress
    ASSERT_NE(gd->userDataController(), nullptr);
    gd->userDataController()->setHardMoney(30);

    int enough = 0, short_ = 0;
    // A price equal to the balance is affordable: 30 against 30 runs the success callback and
    // opens no dialog.
    manager->TryToSpendMoney(30, false, [&] { ++enough; }, [&] { ++short_; });
    EXPECT_EQ(enough, 1);
    EXPECT_FALSE(Open());
    // 100 against a balance of 30 leaves 70 missing, the amount named in the message. The failure
    // callback runs even though the warning is shown as well.
    manager->TryToSpendMoney(100, false, [&] { ++enough; }, [&] { ++short_; });
    EXPECT_EQ(short_, 1);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Message(), "You need 70 more gems for this.");
    // The success callback ran for a price of 30 and the balance is still 30, so taking the money
    // is left to the caller.
    EXPECT_EQ(gd->userDataController()->hardMoney(), 30); // the check takes nothing
}

} // namespace
