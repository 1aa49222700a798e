/*
 * Checks that labels show the text of their key, follow a change of language and fill in their
 * parameters, and that both language files have the texts in use. The label tests build an object,
 * set its key while it is inactive and then wake it, after which they read the text widget beside
 * the component. The last test works on the asset files instead: it gathers keys from the
 * templates, adds them to a fixed list and looks each one up in both languages. It relies on a
 * missing text coming back as the key itself.
 */
#include "GUIFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "game/ui/TextLocalization.h"
#include "game/ui/TextLocalizationProjectDefined.h"
#include "game/ui/TextLocalizationWithParams.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using drift::LocalizationManager;
using drift::SystemLanguage;

namespace {

class TextLocalizationTest : public GUIFixture {
protected:
    // As a template makes it: fields first, then the object wakes up.
    template <class T> T* Make(const std::string& key, bool withText = true, bool active = true) {
        engine::GameObject* go = engine::GameObject::Create("Label");
        // Kept inactive until the key is set, so the component does not wake up with an empty key.
        go->SetActive(false);
        go->AddComponent<engine::RectTransform>();
        // Points to the widget of the latest label made with one; a call without a widget leaves
        // the earlier pointer as it was.
        if (withText) text = go->AddComponent<engine::Text>();
        T* t = go->AddComponent<T>();
        t->key = key;
        go->SetActive(active);
        return t;
    }
    engine::Text* text = nullptr;
};

TEST_F(TextLocalizationTest, ShowsTheKeysTextAndFollowsTheLanguage) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    auto* t = Make<drift::TextLocalization>("common_cancel");
    Frames(1);
    EXPECT_EQ(text->text(), "Cancel");
    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    // No frame is run after the switch: the label follows the language at once.
    EXPECT_EQ(text->text(), "Отмена");
    // Set before SetKey, whose refresh applies it, to Cyrillic letters as well.
    t->uppercase = true;
    t->SetKey("dialogs_exit");
    EXPECT_EQ(text->text(), "ВЫХОД");
    t->SetKey("no_such_key");
    EXPECT_EQ(text->text(), "NO_SUCH_KEY"); // the key itself, upper-cased like any text
}

TEST_F(TextLocalizationTest, AFinishedTextStaysUntilTheNextLanguageChange) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    auto* t = Make<drift::TextLocalization>("common_ok");
    t->SetText("Plain");
    EXPECT_EQ(text->text(), "Plain");
    // The change of language brings the label back to its key, so the fixed text is replaced by
    // the Russian one for common_ok.
    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(text->text(), "ОК");

    // Filled before its object was ever active (a preset on a new dialog): the text survives waking up.
    auto* hidden = Make<drift::TextLocalization>("common_ok", true, false);
    hidden->SetText("Set early");
    // Waking up would normally show the key's text; a text set before that has to win.
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(text->text(), "Set early");
}

TEST_F(TextLocalizationTest, WithoutATextWidgetNothingHappens) {
    // Starts capturing before the label exists, so an error logged while it wakes up is seen too.
    // With no widget to read, the absence of errors is the result being tested.
    LogCapture log;
    LocalizationManager::SetLanguage(SystemLanguage::English);
    auto* t = Make<drift::TextLocalizationWithParams>("dialogs_wanna_buy", false);
    t->SetParams("Nitro", "10");
    t->SetText("x");
    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    for (auto& e : log.entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
}

TEST_F(TextLocalizationTest, ParametersFillThePlaceholdersAndAFailedFormatShowsTheRawText) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    auto* t = Make<drift::TextLocalizationWithParams>("dialogs_wanna_buy");
    Frames(1);
    t->SetParams("Nitro", "250");
    EXPECT_EQ(text->text(), "Do you want to buy Nitro for 250?");
    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    // SetParams was called only once, in English: the label keeps its parameters and puts them
    // into the new language's text.
    EXPECT_EQ(text->text(), "Купить Nitro за 250?");
    t->uppercase = true;
    // The third parameter has no placeholder and is ignored. The lower-case name comes out in
    // capitals, so upper-casing covers the filled-in text and not just the pattern.
    t->SetParams(std::vector<std::string>{"нитро", "250", "unused"});
    EXPECT_EQ(text->text(), "КУПИТЬ НИТРО ЗА 250?");

    LogCapture log;
    t->uppercase = false;
    t->SetParams("only one");
    // With one parameter for two placeholders nothing is filled in, not even {0}; the raw text is
    // shown and the mismatch is logged.
    EXPECT_EQ(text->text(), "Купить {0} за {1}?");
    EXPECT_TRUE(log.Contains("Cant format text Купить {0} за {1}? whith parameters.Length=1"));
}

TEST_F(TextLocalizationTest, ProjectDefinedTextShowsItsOwnKey) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    auto* t = Make<drift::TextLocalizationProjectDefined>("common_save");
    // The alternative key is filled in but must not be used: "Save" comes from the label's own
    // key.
    t->alternativeKey1 = "common_ok";
    Frames(1);
    EXPECT_EQ(text->text(), "Save");
}

// Every key the code and the templates ask for has a text in both languages.
TEST_F(TextLocalizationTest, LanguageFilesCoverTheKeysInUse) {
    // The dialog presets' keys; the templates' keys are read from the templates themselves.
    std::set<std::string> keys = {
        "common_ok", "common_cancel", "common_buy", "common_save", "common_skip", "common_tutorial",
        "dialogs_buy_item", "dialogs_wanna_buy", "dialogs_unlock_item", "dialogs_wanna_unlock_param", "dialogs_unlock",
        "dialogs_need_more_param", "dialogs_you_need_msg_param", "dialog_not_enougth_money_get_free_money",
        "dialogs_exit", "dialogs_wanna_quit", "dialogs_keep_playing", "dialogs_no_video_ads_header",
        "dialogs_no_video_ads_body", "dialogs_progress_sync_header", "dialogs_wanna_save_id_to_cloud_android",
        "dialogs_account_alert", "dialogs_wanns_load_progress_from_cloud", "dialogs_cloud_profile",
        "dialogs_local_profile", "dialogs_sync_is_not_available", "dialogs_sync_is_not_available_body_android",
        "dialogs_wanna_skip_tutorial", "not_enough_cups_header", "not_enough_cups_body",
    };
    // Walks objects and arrays to any depth. The lambda calls itself, so it needs a named
    // std::function that it can capture by reference.
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            // An object without a type gives an empty string and is only searched further. The
            // test below looks at how the type begins, so the variants with a longer name, such as
            // TextLocalizationWithParams, are included.
            std::string type = j.value("type", "");
            // An empty key is one the code fills in (the dialog's header and message).
            if (type.rfind("TextLocalization", 0) == 0 && !j.value("key", "").empty()) keys.insert(j["key"].get<std::string>());
            if (type == "LoadingDots") keys.insert(j["loadingString"].get<std::string>());
            for (auto& [k, v] : j.items()) collect(v);
        } else if (j.is_array()) {
            for (auto& v : j) collect(v);
        }
    };
    size_t templates = 0;
    for (auto& f : fs::recursive_directory_iterator(DRIFT_SOURCE_ASSETS))
        if (f.path().string().ends_with(".prefab.json")) {
            std::ifstream in(f.path());
            collect(nlohmann::json::parse(in));
            ++templates;
        }
    // If no file matched, only the fixed list would be checked and the test could pass without
    // reading a single template.
    ASSERT_GT(templates, 0u);
    EXPECT_TRUE(keys.count("loading_screen_loading")); // the scan found the templates' keys
    for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Russian}) {
        LocalizationManager::SetLanguage(language);
        // A missing text comes back as its key, so equality means that the language lacks it.
        // EXPECT keeps the loop going, so one run reports all the missing keys.
        for (const std::string& key : keys) EXPECT_NE(LocalizationManager::GetLocale(key), key) << key;
    }
}

} // namespace
