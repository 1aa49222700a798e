#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/GameMode.h"
#include "game/race/GeneratedTrackData.h"

namespace engine {
class Template;
class Transform;
}

namespace drift {

class TrackPartHolder;

// What one track generation needs from the race: the design data, the player's track, the start marker
// and the services that are not the generator's business (settings lookups, object planning, saving).
struct TrackGenerationContext {
    const JSONDataHolder* dataHolder = nullptr;
    int currentTrack = 1;
    bool useDebugGameMode = false;
    GameMode debugGameMode = GameMode::OneWay;
    // Where the first piece goes; the world origin when unset.
    engine::Ref<engine::GameObject> spawnFirstRoadMarker;
    std::function<TrackGenerationSettings(int trackNum)> getTrackSettingsByNum;
    std::function<TrackBotsSettings(int trackNum)> getBotSettingsByTrackNum;
    // Plans the decorations and road objects into the record while the generated pieces still exist
    // (they are destroyed right after).
    std::function<void(GeneratedTrackData& record, const std::vector<TrackPartHolder*>& partInstances,
                       const TrackGenerationSettings& settings)>
        planTrackObjects;
    // The generator's seed; unset draws one. A stored record is used only when it was built from it.
    std::optional<unsigned> seed;
    // Saves the player progress locally and to the cloud after a new record was stored.
    std::function<void()> saveUserDataLocalAndOnCloud;
};

// Chooses the chain of road pieces for a track by a randomised depth-first search over piece variants:
// each piece is instantiated at the previous piece's end marker and rejected when its footprint crosses
// an earlier one or its end looks into a dead end; when every variant fails at a position the search
// steps back one piece, one frame per step back. Owns the pieces it places until it ends.
//
// It never hangs: a search that runs out of step backs starts afresh (a few times), and one that would
// step back past the first piece, or runs out of attempts, ends with a logged error on the longest
// chain it found. Candidate instantiations are spread over frames in bounded batches.
class TrackGenerator {
public:
    using TrackPartDataHolder = GeneratedTrackData::TrackPartDataHolder;

    static constexpr float TRACK_PART_READY_TO_FREE_FWD_DISTANCE = 0.8f;
    static constexpr int FINISH_DECORATION_PARTS_COUNT = 15;
    static constexpr const char* START_AND_FINISH_PART_ID = "straight-long";

    // Limits that keep a generation bounded; tests lower them.
    int maxStepBacksPerAttempt = 180;
    int maxAttempts = 3;
    int maxCandidatesPerFrame = 48;
    int maxPartsCount = 1000;

    struct Stats {
        int attempts = 0;
        int stepBacks = 0;
        int candidates = 0;
        int frames = 0;
        bool complete = false;
    };

    explicit TrackGenerator(TrackGenerationContext context);
    ~TrackGenerator();
    TrackGenerator(const TrackGenerator&) = delete;
    TrackGenerator& operator=(const TrackGenerator&) = delete;

    // The stored record when it belongs to the current track; otherwise a new one, stored, then the
    // progress saved. `record` must outlive the task (the race controller's own field).
    static engine::Task LoadOrGenerateCurrentPatternSequence(TrackGenerationContext context, GeneratedTrackData& record);
    // The first piece of a stored record the design data does not know (or a note when it has none);
    // empty when every piece can be built.
    static std::string UnknownPiece(const GeneratedTrackData& record, const JSONDataHolder* data);

    // A new record for the context's track, objects planned, nothing stored. `record` must outlive the task.
    engine::Task Generate(GeneratedTrackData& record);
    const Stats& stats() const { return m_stats; }
    const TrackGenerationContext& context() const { return m_context; }

    // Every catalogue piece, each mirrorable one followed by its mirror image.
    static std::vector<TrackPartDataHolder> GetAllPartsVariants(const std::vector<TrackPartMeta>& allTrackParts);

    // Tries untried variants at one position until one fits; both outputs stay empty when none does.
    void ChoosePartToSpawn(const engine::Transform* currentMarkerToSpawnTrack,
                           std::vector<std::vector<TrackPartDataHolder>>& usedTrackParts,
                           const std::vector<TrackPartHolder*>& partInstances, int currentPartIndex,
                           const std::vector<TrackPartDataHolder>& allPartsVariants, TrackPartHolder*& partInstScrip,
                           std::optional<TrackPartDataHolder>& partToSpawn, float currentTrackPartReady);

    // The first two pieces of a chain are the unmirrored start piece; later ones are drawn uniformly
    // among the untried variants, never repeating a U-turn exactly.
    static std::optional<TrackPartDataHolder> GetRandomPartExceptForUsed(
        const std::vector<TrackPartDataHolder>& allTrackPartsVariants, const std::vector<TrackPartDataHolder>& usedParts,
        const std::vector<TrackPartDataHolder>& generatedTrack);

    // True when the candidate must be rejected: its footprint crosses an earlier piece's (the one it is
    // attached to excepted), its end is boxed in forward, left and right, or from `ready` 0.8 on its
    // forward view runs into an earlier piece.
    static bool CheckIntersections(TrackPartHolder* partInstScrip, const std::vector<TrackPartHolder*>& partInstances,
                                   float currentTrackPartReady);

private:
    enum class SearchOutcome { Complete, Exhausted, OutOfStepBacks, Aborted };

    engine::Task Search(GeneratedTrackData& record, float trackLength);
    // Keeps the variants whose template exists and is a usable road piece; logs the others once.
    std::vector<TrackPartDataHolder> UsableVariants(const std::vector<TrackPartDataHolder>& variants);
    TrackPartHolder* SpawnPart(const TrackPartDataHolder& part, const engine::Transform* marker);
    void PushPlaced(TrackPartHolder* part);
    void PopPlaced();
    void ClearPlaced();
    bool PlacedAlive() const;
    // Where the next piece attaches: the last placed piece's end, or the start marker.
    const engine::Transform* CurrentMarker() const;

    TrackGenerationContext m_context;
    GeneratedTrackData* m_record = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const engine::Template>> m_templates;
    std::vector<TrackPartDataHolder> m_variants;
    std::vector<TrackPartHolder*> m_placed;
    std::vector<engine::Ref<TrackPartHolder>> m_placedRefs;
    std::vector<TrackPartDataHolder> m_bestChain;
    float m_bestDistance = -1.f;
    int m_candidatesThisFrame = 0;
    SearchOutcome m_outcome = SearchOutcome::Complete;
    Stats m_stats;
};

} // namespace drift
