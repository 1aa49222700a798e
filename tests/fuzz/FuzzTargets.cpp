/*
 * Feeds raw bytes to the game's readers of outside data and counts a plain return as a pass. Save
 * and track records, and a cloud record when one results, are also written out and read back by
 * RoundTrip, which aborts on a difference. Input may be refused through a parser's result, which
 * is ignored here, or through engine::Error, which the save, track and template targets catch; an
 * exception of another type escapes the target. SetUp registers component types and sets the
 * resource root, so it has to run first, and AllTargets pairs the functions with their names.
 */
#include "FuzzTargets.h"

#include <cstdlib>
#include <map>
#include <string_view>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderStartup.h"
#include "engine/ui/RegisterUIComponents.h"
#include "game/app/GameComponents.h"
#include "game/design_data/DesignRecords.h"
#include "game/progress/GPGSCloudSaver.h"
#include "game/progress/UserDataSaveHolder.h"
#include "game/race/GeneratedTrackData.h"
#include "game/replay/ReplayShareCode.h"
#include "game/services/SimpleGDPR.h"
#include "game/ui/LocalizationManager.h"

namespace fuzz {

namespace {
std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A record that was read must write itself out as a text that reads back to the same text.
template <class T> void RoundTrip(const T& record) {
    std::string once = drift::ToJsonText(record);
    T again;
    drift::FromJsonText(once, again);
    // Texts are compared, not records, so the spacing or key order of the input does not matter,
    // just whether the writer's own output is stable. abort() cannot be caught, so a difference
    // stops the process.
    if (drift::ToJsonText(again) != once) std::abort();
}
} // namespace

void SetUp() {
    // Later calls return at once, which lets ObjectTemplate call SetUp for itself even when the
    // program has done so at its start.
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetConsoleEnabled(false);
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    drift::RegisterGameComponents();
}

int DesignDocument(const std::uint8_t* data, std::size_t size) {
    drift::JSONDataHolder holder;
    (void)drift::ParseDesignDocument(std::string_view(reinterpret_cast<const char*>(data), size), holder);
    return 0;
}

int SaveRecord(const std::uint8_t* data, std::size_t size) {
    drift::UserDataSaveHolder record;
    try {
        drift::FromJsonText(Text(data, size), record);
    } catch (const engine::Error&) {
        return 0; // refused: the one exception type the JSON layer may throw
    }
    // Stands outside the try: an engine::Error from reading back our own output must escape as a
    // failure, not pass as refused input.
    RoundTrip(record);
    return 0;
}

int TrackRecord(const std::uint8_t* data, std::size_t size) {
    drift::GeneratedTrackData record;
    try {
        drift::FromJsonText(Text(data, size), record);
    } catch (const engine::Error&) {
        return 0;
    }
    RoundTrip(record);
    return 0;
}

int CloudRecord(const std::uint8_t* data, std::size_t size) {
    auto& saver = drift::GPGSCloudSaver::Instance();
    // The saver is one shared instance, so a record left by the previous input could otherwise be
    // taken below for the result of this one.
    saver.ResetForTests();
    saver.ProcessCloudData(std::vector<std::uint8_t>(data, data + size));
    if (auto record = saver.GetUserSavedData()) RoundTrip(*record);
    saver.ResetForTests();
    return 0;
}

int LanguageFile(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, drift::LocaleHolder> locales;
    drift::LocalizationManager::LoadLocales(locales, Text(data, size));
    return 0;
}

int ObjectTemplate(const std::uint8_t* data, std::size_t size) {
    SetUp();
    std::shared_ptr<engine::Template> t;
    try {
        t = engine::Template::Parse(Text(data, size), "Fuzz/Template", "fuzz.prefab.json");
    } catch (const engine::Error&) {
        return 0;
    }
    // Stays null if Instantiate throws, so the clean-up below is skipped when there is no finished
    // object.
    engine::GameObject* go = nullptr;
    try {
        go = t->Instantiate();
    } catch (const engine::Error&) {
    }
    // No frame runs in this function to carry out a deferred destroy, so objects would pile up
    // from input to input.
    if (go) engine::World::Get().DestroyImmediate(go);
    return 0;
}

int ConsentReply(const std::uint8_t* data, std::size_t size) {
    drift::SimpleGDPR::ResponseType reply;
    (void)drift::SimpleGDPR::TryParseResponse(std::string_view(reinterpret_cast<const char*>(data), size), reply);
    return 0;
}

// A pasted run code, read as a friend's run of a fixed day.
int ShareCode(const std::uint8_t* data, std::size_t size) {
    const drift::DailyChallenge day{20821, {}};
    std::string bytes;
    drift::ReplayShareCode::Refusal why;
    (void)drift::ReplayShareCode::ReadFriendRun(std::string(reinterpret_cast<const char*>(data), size),
                                                drift::ReplayCodec::SimulationId("{}"), day, std::nullopt, bytes, why);
    return 0;
}

const std::vector<NamedTarget>& AllTargets() {
    // A new entry needs a corpus folder of the same name with at least one file in it, or the
    // replay test fails.
    static const std::vector<NamedTarget> targets = {
        {"design_document", DesignDocument}, {"save_record", SaveRecord},       {"track_record", TrackRecord},
        {"cloud_record", CloudRecord},       {"language_file", LanguageFile},   {"object_template", ObjectTemplate},
        {"consent_reply", ConsentReply},     {"share_code", ShareCode},
    };
    return targets;
}

} // namespace fuzz
