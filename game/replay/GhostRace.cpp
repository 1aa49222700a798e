/*
 * Sets up the ghosts of a race as it begins. BeforeUpdate waits for a controller it has not
 * handled yet to reach the racing state, then RunsFor collects the stored runs that fit this road
 * and Spawn builds a car for each. Spawn only prepares the object; from then on its GhostCar moves
 * and fades it. A run that cannot be used costs a log line, not the race.
 */
#include "game/replay/GhostRace.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/FileBytes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/SettingsManager.h"
#include "game/race/DailyChallenge.h"
#include "game/race/GameController.h"
#include "game/replay/GhostCar.h"
#include "game/replay/GhostPath.h"
#include "game/replay/ReplayRecorder.h"
#include "game/services/ResHelper.h"

#include <memory>
#include <optional>

namespace drift {

DI_DEFINE_DEPENDENCIES(GhostRace, DI::Injectable, settingsManager)

namespace {

// A run that can drive a ghost on this road, or none (and why, for the log).
std::optional<Replay> Usable(const std::string& bytes, std::uint64_t roadHash, std::string& why) {
    // Decode fills `why` itself when it fails; the two checks after it set their own reason. The
    // road hash has to match because poses are world positions, which fit only the road they were
    // driven on.
    auto replay = ReplayCodec::Decode(bytes, why);
    if (!replay) return std::nullopt;
    if (replay->poses.empty()) return why = "it was recorded without the car's path", std::nullopt;
    if (replay->roadHash != roadHash) return why = "it ran on another road", std::nullopt;
    return replay;
}

void Untag(engine::GameObject& go) {
    // Nothing that looks for the player's car by tag or layer may find its ghost.
    go.setTag("Untagged");
    // The tag and layer belong to each object, so the whole hierarchy is walked, not just the
    // root.
    go.setLayer(engine::Layers::Default);
    for (engine::Transform* child : go.transform()->children())
        Untag(*child->gameObject());
}

} // namespace

// The order of the result is fixed: the best run first, then the friend's. Each is optional, so
// the list may hold zero, one or two runs.
std::vector<GhostRace::Run> GhostRace::RunsFor(const ReplayStore& store, const std::string& trackKey,
                                               const std::string& dailyDate, std::uint64_t roadHash) {
    std::vector<Run> runs;
    std::string why;
    if (auto best = store.Best(trackKey)) {
        const std::string what = "the best run on " + trackKey;
        if (auto replay = Usable(*best, roadHash, why))
            runs.push_back({std::move(*replay), BEST_TINT, what});
        else
            engine::Log::Info("Ghost: " + what + " drives no ghost: " + why);
    }
    // Off a daily road the date is empty and does not name a day, so the search ends with the best
    // run alone.
    const auto day = DailyChallenge::ParseDate(dailyDate);
    if (!day) return runs;
    const std::filesystem::path file = store.FriendPath(*day); // where a pasted code is kept
    std::vector<std::uint8_t> bytes;
    switch (engine::ReadDataFile(file.string(), bytes, ReplayCodec::MAX_BYTES, &why)) {
    case engine::FileReadResult::Ok:
        if (auto replay = Usable(std::string(bytes.begin(), bytes.end()), roadHash, why))
            runs.push_back({std::move(*replay), FRIEND_TINT, "the friend's run of " + dailyDate});
        else
            engine::Log::Warning("Ghost: the friend's run " + file.string() + " is ignored: " + why);
        break;
    // No file just means that no friend's run was pasted for this day, so nothing is logged. Other
    // read failures are reported below.
    case engine::FileReadResult::Missing:
        break;
    default:
        engine::Log::Warning("Ghost: the friend's run " + file.string() + " is ignored: " + why);
        break;
    }
    return runs;
}

void GhostRace::BeforeUpdate() {
    GameController* gc = GameController::Instance();
    if (!gc || gc == m_watched.get() || gc->currentState() != GameState::Racing) return;
    // Marked as handled before the settings are asked, so each controller is dealt with once.
    // Turning ghosts on in the middle of a race therefore takes effect from the next one.
    m_watched = gc;
    DI::DependencyInjector::InjectObjectsInto(this);
    if (settingsManager && !settingsManager->ghostsOn()->GetValue()) {
        engine::Log::Info("Ghost: none this race (ghosts are turned off in the settings)");
        return;
    }
    // The header of the race now starting supplies the track key and road hash that stored runs
    // are compared with.
    const Replay race = ReplayRecorder::HeaderOf(*gc, 0, 0);
    const std::string date = gc->dailyChallenge() ? gc->dailyChallenge()->Date() : std::string();
    for (const Run& run : RunsFor(m_store, ReplayStore::TrackKey(race), date, race.roadHash))
        Spawn(*gc, run);
}

void GhostRace::Spawn(GameController& gc, const Run& run) {
    const JSONDataHolder* data = gc.dataDict();
    const CarMeta* meta = nullptr;
    if (data)
        for (const CarMeta& car : data->cars)
            if (car.id == run.replay.carId) meta = &car;
    auto tpl = meta ? ResHelper::Load<engine::Template>(meta->prefabPath) : nullptr;
    auto material = engine::Material::Create("Ghost", run.tint);
    // With no design data `meta` stays null and so does the template, so this return also protects
    // the reads of `data` further down.
    if (!tpl || !material) {
        engine::Log::Warning("Ghost: " + run.what + " drives no ghost: its car " +
                             std::to_string(run.replay.carId) + " cannot be shown");
        return;
    }
    // The filter lets only MeshRenderer components through, which keeps physics and game scripts
    // out of the copy.
    engine::GameObject* go =
        tpl->InstantiateOnly(tpl->name() + "(Ghost)",
                             [](const engine::ComponentType& type) { return type.name == "MeshRenderer"; });
    Untag(*go);
    // The run's paint, else the car's own.
    std::optional<engine::Color> paint;
    for (const CarColor& color : data->carColors)
        if (color.id == run.replay.colorId) paint = color.color;
    // The original material must be read before it is replaced, because the car's own paint is
    // found only there. The first CarPaint material wins, and only when the run's colour id
    // matched nothing.
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(true)) {
        const auto& shared = r->sharedMaterial();
        if (!paint && shared && shared->shader() && shared->shader()->name() == "CarPaint")
            paint = shared->GetColor("_MaskedColor");
        r->setSharedMaterial(material);
    }
    material->SetColor("_MaskedColor", paint.value_or(engine::Color::white()));
    // Starts fully transparent, so the ghost does not show at the template's placement before
    // GhostCar first puts it on the path. All renderers share this one material, so a single
    // colour change fades the whole car.
    material->setColor({run.tint.r, run.tint.g, run.tint.b, 0.f});

    auto* ghost = go->AddComponent<GhostCar>();
    ghost->path = std::make_shared<GhostPath>(run.replay);
    ghost->race = &gc;
    ghost->material = material;
    ghost->tint = run.tint;
    engine::Log::Info("Ghost: racing against " + run.what + " (score " +
                      std::to_string(run.replay.outcome.score) + ")");
}

} // namespace drift
