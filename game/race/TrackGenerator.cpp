/*
 * Grows a track as a chain of live road pieces by random search with backtracking: a variant is
 * placed at the end of the previous piece, tested against the road so far, and taken away again
 * when nothing fits after it. Generate seeds the random generator, picks the settings, runs Search
 * for a limited number of attempts and falls back to the longest chain seen. The pieces stand in
 * the world only during generation; the track record is what remains. Throughout a search,
 * m_placed, m_placedRefs and the record's generatedTrack must stay in step, one entry per piece.
 */
#include "game/race/TrackGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/DataLimits.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackPartHolder.h"
#include "game/race/TrackRecordPrefs.h"
#include "game/services/ResHelper.h"
#include "game/util/GeomUtils.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using TrackPartDataHolder = GeneratedTrackData::TrackPartDataHolder;

namespace {

std::string FormatLength(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

} // namespace

TrackGenerator::TrackGenerator(TrackGenerationContext context) : m_context(std::move(context)) {}

// After a finished Generate the list is already empty, so nothing is destroyed here.
TrackGenerator::~TrackGenerator() {
    // A generation stopped midway (its owner destroyed) ends here, possibly while the engine is sweeping
    // its tasks: leave the pieces to the end-of-frame destroy queue rather than destroying them now.
    for (auto& ref : m_placedRefs)
        if (TrackPartHolder* part = ref.get()) engine::World::Get().Destroy(part->gameObject());
}

// The plain variant comes before its mirror, so a search for the first match by id finds the
// unmirrored piece. Three parts of which two can be mirrored give five variants.
std::vector<TrackPartDataHolder> TrackGenerator::GetAllPartsVariants(const std::vector<TrackPartMeta>& allTrackParts) {
    std::vector<TrackPartDataHolder> variants;
    for (const TrackPartMeta& meta : allTrackParts) {
        variants.emplace_back(meta.trackPartId, false, false);
        if (meta.canBeXMirrored) variants.emplace_back(meta.trackPartId, true, false);
    }
    return variants;
}

std::optional<TrackPartDataHolder> TrackGenerator::GetRandomPartExceptForUsed(
    const std::vector<TrackPartDataHolder>& allTrackPartsVariants, const std::vector<TrackPartDataHolder>& usedParts,
    const std::vector<TrackPartDataHolder>& generatedTrack) {
    // The first two positions take the start piece whatever usedParts says. Since it can be
    // returned repeatedly, the caller relies on the growing length of its tried list to stop
    // asking.
    if (generatedTrack.size() < 2) {
        for (const auto& v : allTrackPartsVariants)
            if (v.trackPartId == START_AND_FINISH_PART_ID) return v;
        return std::nullopt;
    }
    std::vector<TrackPartDataHolder> candidates;
    for (const auto& v : allTrackPartsVariants) {
        bool used = std::any_of(usedParts.begin(), usedParts.end(), [&](const auto& u) { return v.SameAs(u); });
        if (!used) candidates.push_back(v);
    }
    // Bars the same variant twice in a row when the last id contains "180". Its mirrored
    // counterpart stays a candidate, because SameAs compares the mirroring too.
    if (!generatedTrack.empty() && generatedTrack.back().trackPartId.find("180") != std::string::npos) {
        const TrackPartDataHolder& last = generatedTrack.back();
        std::erase_if(candidates, [&](const auto& c) { return c.SameAs(last); });
    }
    if (candidates.empty()) return std::nullopt;
    return UtilsCommon::GetRandom(candidates);
}

// Returns true when the candidate must be rejected: its border crosses an earlier piece, or the
// way ahead of it is too closed in. currentTrackPartReady is the share of the track length covered
// before this candidate, so 600 of 1000 gives 0.6.
bool TrackGenerator::CheckIntersections(TrackPartHolder* partInstScrip, const std::vector<TrackPartHolder*>& partInstances,
                                        float currentTrackPartReady) {
    if (partInstances.size() < 3) return false;
    const auto& rect = partInstScrip->GetBorderRectPoints();
    // Read as three pairs of points, so at least six are needed.
    const auto& segments = partInstScrip->GetFarAwayCheckSegments();
    // Kept across the loop, so different pieces may block different directions and still add up.
    bool seen[3] = {false, false, false}; // forward, left, right
    // The last placed piece carries the candidate and touches it at the joint: it is not tested.
    for (size_t i = 0; i + 1 < partInstances.size(); ++i) {
        const auto& other = partInstances[i]->GetBorderRectPoints();
        if (GeomUtils::RectsSidesIntersects(rect, other)) return true;
        for (size_t k = 0; k < 3; ++k)
            if (!seen[k]) seen[k] = GeomUtils::RectSideIntersectsSegment(other, segments[2 * k], segments[2 * k + 1]);
        // A blocked forward segment alone is tolerated early in the track, while a side is still
        // open to turn into. Once the threshold share is reached, it is enough to reject the
        // piece.
        if (seen[0] && ((seen[1] && seen[2]) || currentTrackPartReady >= TRACK_PART_READY_TO_FREE_FWD_DISTANCE))
            return true;
    }
    return false;
}

// Creates a live piece at the marker, or at the default placement when the marker is null.
// Templates come only from m_templates, so UsableVariants must have run first. The caller has to
// take the returned piece over with PushPlaced or destroy it.
TrackPartHolder* TrackGenerator::SpawnPart(const TrackPartDataHolder& part, const engine::Transform* marker) {
    auto it = m_templates.find(part.trackPartId);
    if (it == m_templates.end() || !it->second) return nullptr;
    engine::Vector3 position;
    engine::Quaternion rotation;
    if (marker) TrackPartHolder::GetMarkerPlacement(*marker, position, rotation);
    engine::GameObject* go = it->second->Instantiate(position, rotation);
    if (part.xMirrored) go->transform()->setLocalScale({-1, 1, 1});
    return go->GetComponent<TrackPartHolder>();
}

// Tries untested variants at one position until one fits. On success both outputs are set; when
// nothing fits, the piece is null and partToSpawn is empty. usedTrackParts must already have a
// list for currentPartIndex.
void TrackGenerator::ChoosePartToSpawn(const engine::Transform* currentMarkerToSpawnTrack,
                                       std::vector<std::vector<TrackPartDataHolder>>& usedTrackParts,
                                       const std::vector<TrackPartHolder*>& partInstances, int currentPartIndex,
                                       const std::vector<TrackPartDataHolder>& allPartsVariants,
                                       TrackPartHolder*& partInstScrip, std::optional<TrackPartDataHolder>& partToSpawn,
                                       float currentTrackPartReady) {
    partInstScrip = nullptr;
    partToSpawn.reset();
    auto& tried = usedTrackParts[static_cast<size_t>(currentPartIndex)];
    static const std::vector<TrackPartDataHolder> kNoTrack;
    const auto& generatedTrack = m_record ? m_record->generatedTrack : kNoTrack;
    while (tried.size() < allPartsVariants.size()) {
        std::optional<TrackPartDataHolder> entry = GetRandomPartExceptForUsed(allPartsVariants, tried, generatedTrack);
        // Can come back empty before the tried list is full, because a variant barred as a repeat
        // is never added to that list.
        if (!entry) return;
        // Recorded before the test, and kept when the piece fits, so that after a step back this
        // position moves on to a different variant.
        tried.push_back(*entry);
        TrackPartHolder* piece = SpawnPart(*entry, currentMarkerToSpawnTrack);
        ++m_stats.candidates;
        // Search compares this count with its limit only between positions, so one call may go
        // past maxCandidatesPerFrame.
        ++m_candidatesThisFrame;
        if (!piece) continue;
        if (!CheckIntersections(piece, partInstances, currentTrackPartReady)) {
            partInstScrip = piece;
            partToSpawn = std::move(entry);
            return;
        }
        // Removed at once, so that rejected candidates do not pile up in the world while more are
        // tried in the same frame.
        engine::World::Get().DestroyImmediate(piece->gameObject());
    }
}

// Filters out variants whose template is missing or lacks the parts the search reads. Each id is
// loaded and probed once; a mirrored variant reuses the result of the plain one.
std::vector<TrackPartDataHolder> TrackGenerator::UsableVariants(const std::vector<TrackPartDataHolder>& variants) {
    std::vector<TrackPartDataHolder> usable;
    for (const auto& v : variants) {
        auto known = m_templates.find(v.trackPartId);
        if (known == m_templates.end()) {
            const std::string path = v.GetPrefPathById();
            auto tmpl = ResHelper::Load<engine::Template>(path);
            if (!tmpl) {
                engine::Log::Error("Track part \"" + v.trackPartId + "\" has no template at \"" + path +
                                   "\"; it is left out of the track");
            } else {
                // One trial copy tells whether the template is a usable road piece.
                engine::GameObject* probe = tmpl->Instantiate();
                auto* holder = probe->GetComponent<TrackPartHolder>();
                // The search dereferences endPoint for the next placement and spline for the
                // length without further checks, so a piece lacking them must not get through.
                bool ok = holder && holder->endPoint && holder->spline && holder->centerSpline;
                engine::World::Get().DestroyImmediate(probe);
                if (!ok) {
                    engine::Log::Error("Track part template \"" + path +
                                       "\" needs a TrackPartHolder with endPoint, spline and centerSpline; it is "
                                       "left out of the track");
                    tmpl = nullptr;
                }
            }
            // A failed template is stored as null, which keeps later variants of the same id from
            // loading it and logging the error again.
            known = m_templates.emplace(v.trackPartId, std::move(tmpl)).first;
        }
        if (known->second) usable.push_back(v);
    }
    return usable;
}

// m_placed gives the raw pointers that the checks and the planner take, while m_placedRefs tells
// whether those objects still exist. Both lists must change together.
void TrackGenerator::PushPlaced(TrackPartHolder* part) {
    m_placed.push_back(part);
    m_placedRefs.emplace_back(part);
}

// Needs a non-empty list. The piece is reached through its ref, since the raw pointer may dangle
// if something else has destroyed the object.
void TrackGenerator::PopPlaced() {
    if (TrackPartHolder* last = m_placedRefs.back().get()) engine::World::Get().DestroyImmediate(last->gameObject());
    m_placed.pop_back();
    m_placedRefs.pop_back();
}

void TrackGenerator::ClearPlaced() {
    while (!m_placed.empty()) PopPlaced();
}

// Search asks this after its frame waits, because other code can destroy pieces while the task is
// suspended, and the raw pointers in m_placed are used right afterwards.
bool TrackGenerator::PlacedAlive() const {
    return std::all_of(m_placedRefs.begin(), m_placedRefs.end(), [](const auto& r) { return static_cast<bool>(r); });
}

// The end of the last placed piece, or the road's first marker for an empty chain. Null means no
// marker was given, and SpawnPart then uses the default placement.
const engine::Transform* TrackGenerator::CurrentMarker() const {
    if (!m_placed.empty()) return m_placed.back()->endPoint->transform();
    return m_context.spawnFirstRoadMarker ? m_context.spawnFirstRoadMarker->transform() : nullptr;
}

// Runs one attempt from an empty chain and reports through m_outcome. At the top of the loop,
// index equals the number of placed pieces. Pieces are left standing on every exit: Generate hands
// them to the planner on success and clears them otherwise.
engine::Task TrackGenerator::Search(GeneratedTrackData& record, float trackLength) {
    ClearPlaced();
    record.generatedTrack.clear();
    std::vector<std::vector<TrackPartDataHolder>> usedTrackParts;
    float distance = 0.f;
    int index = 0;
    int stepBacks = 0;
    for (;;) {
        // Spreads the work over frames: when enough candidates have been spawned, the search
        // pauses and carries on in the next frame.
        if (m_candidatesThisFrame >= maxCandidatesPerFrame) {
            co_await engine::NextFrame{};
            ++m_stats.frames;
            m_candidatesThisFrame = 0;
            if (!PlacedAlive()) {
                m_outcome = SearchOutcome::Aborted;
                co_return;
            }
        }
        while (usedTrackParts.size() <= static_cast<size_t>(index)) usedTrackParts.emplace_back();

        TrackPartHolder* piece = nullptr;
        std::optional<TrackPartDataHolder> entry;
        ChoosePartToSpawn(CurrentMarker(), usedTrackParts, m_placed, index, m_variants, piece, entry,
                          distance / trackLength);

        if (!entry) {
            // The opening pieces are fixed, so running out of variants there means the whole tree is used up.
            if (index <= 1) {
                m_outcome = SearchOutcome::Exhausted;
                co_return;
            }
            // The local count limits this attempt alone; the one in m_stats adds up over all
            // attempts.
            if (stepBacks >= maxStepBacksPerAttempt) {
                m_outcome = SearchOutcome::OutOfStepBacks;
                co_return;
            }
            ++stepBacks;
            ++m_stats.stepBacks;
            record.generatedTrack.pop_back();
            // The length has to be read before PopPlaced destroys the piece.
            distance -= m_placed.back()->spline->GetLength();
            PopPlaced();
            // Stuck at position 5, the search removes piece 4 and empties list 5, since every
            // variant may fit again behind a different piece. List 4 is kept, so the piece just
            // removed is not simply chosen again.
            usedTrackParts[static_cast<size_t>(index)].clear();
            --index;
            co_await engine::NextFrame{};
            ++m_stats.frames;
            m_candidatesThisFrame = 0;
            if (!PlacedAlive()) {
                m_outcome = SearchOutcome::Aborted;
                co_return;
            }
            continue;
        }

        record.generatedTrack.emplace_back(entry->trackPartId, entry->xMirrored, false);
        PushPlaced(piece);
        distance += piece->spline->GetLength();
        // Remembers the longest chain over all attempts, for Generate to fall back on. On equal
        // length the earlier chain stays.
        if (distance > m_bestDistance) {
            m_bestDistance = distance;
            m_bestChain = record.generatedTrack;
        }
        // The last piece may overshoot: at 980 of 1000, a piece of length 90 ends the track at
        // 1070.
        if (distance >= trackLength) {
            m_outcome = SearchOutcome::Complete;
            co_return;
        }
        // Counts as complete although the track is short, so Generate neither starts another
        // attempt nor uses the longest chain.
        if (static_cast<int>(m_placed.size()) >= maxPartsCount) {
            engine::Log::Error("Track " + std::to_string(record.trackNum) + ": the chain reached " +
                               std::to_string(maxPartsCount) + " pieces at " + FormatLength(distance) + " of " +
                               FormatLength(trackLength) + "; it ends there");
            m_outcome = SearchOutcome::Complete;
            co_return;
        }
        ++index;
    }
}

// Fills the record from scratch, discarding what it held. The record and the design data are used
// across frame waits, so both must outlive the task. Throws engine::Error before touching the
// record if the data or a lookup is not set.
engine::Task TrackGenerator::Generate(GeneratedTrackData& record) {
    if (!m_context.dataHolder || !m_context.getTrackSettingsByNum || !m_context.getBotSettingsByTrackNum)
        throw engine::Error("TrackGenerator: the design data and the settings lookups must be set");
    const JSONDataHolder& data = *m_context.dataHolder;
    const int currentTrack = m_context.currentTrack;
    m_record = &record;
    m_stats = {};
    m_bestChain.clear();
    // Below any real distance, so even a first piece of length zero is remembered as a chain.
    m_bestDistance = -1.f;
    m_candidatesThisFrame = 0;

    record = GeneratedTrackData{};
    // Seeded afresh, so the road is a function of the seed, the track and the design data alone.
    record.generationSeed = m_context.seed.value_or(engine::Random::NextSeed());
    engine::Random::Seed(record.generationSeed);
    GameMode gameMode;
    if (m_context.useDebugGameMode) {
        gameMode = m_context.debugGameMode;
    } else {
        // With a value of 5, tracks 5, 10 and 15 are bonus levels; 0 turns them off and also
        // avoids a division by zero.
        int every = data.commonSettings.bonusLvlEveryLvl;
        gameMode = every != 0 && currentTrack % every == 0 ? GameMode::BonusLvl : GameMode::OneWay;
    }
    const TrackGenerationSettings settings =
        gameMode == GameMode::BonusLvl ? data.trackBonusSettings : m_context.getTrackSettingsByNum(currentTrack);
    // Looked up by track number on a bonus level too; only the track settings are swapped there.
    const TrackBotsSettings botSettings = m_context.getBotSettingsByTrackNum(currentTrack);
    record.gameMode = gameMode;
    record.trackLength = settings.trackLength;
    record.trackSettingsId = settings.id;
    record.trackNum = currentTrack;
    record.botSettingsId = botSettings.id;

    m_variants = UsableVariants(GetAllPartsVariants(data.trackParts));
    // Only logged: the search then finds no opening piece and ends as Exhausted at position 0.
    if (std::none_of(m_variants.begin(), m_variants.end(),
                     [](const auto& v) { return v.trackPartId == START_AND_FINISH_PART_ID; }))
        engine::Log::Error(std::string("Track generation needs a usable road piece \"") + START_AND_FINISH_PART_ID +
                           "\" to start the track; there is none");

    // Runs at least once, even if maxAttempts is zero or negative. The random generator is not
    // seeded again between attempts, as the same seed would only repeat the failed search.
    for (int attempt = 1; attempt <= std::max(1, maxAttempts); ++attempt) {
        m_stats.attempts = attempt;
        co_await Search(record, settings.trackLength);
        if (m_outcome == SearchOutcome::Complete) {
            m_stats.complete = true;
            break;
        }
        if (m_outcome == SearchOutcome::Aborted) {
            engine::Log::Error("Track " + std::to_string(currentTrack) +
                               ": a generated road piece was destroyed by someone else; generation stops");
            break;
        }
        if (m_outcome == SearchOutcome::Exhausted) {
            // Every variant at every position was tried: another attempt would search the same tree.
            engine::Log::Error("Track " + std::to_string(currentTrack) +
                               ": no chain of road pieces reaches the track length (the search stepped back to "
                               "the first pieces)");
            break;
        }
        engine::Log::Error("Track " + std::to_string(currentTrack) + ": generation attempt " + std::to_string(attempt) +
                           " gave up after " + std::to_string(maxStepBacksPerAttempt) + " step backs" +
                           (attempt < maxAttempts ? "; starting afresh" : ""));
        ClearPlaced();
        co_await engine::NextFrame{};
        ++m_stats.frames;
        m_candidatesThisFrame = 0;
    }

    if (!m_stats.complete) {
        // Rebuild the longest chain seen: its pieces fitted when they were placed, so they fit again.
        ClearPlaced();
        record.generatedTrack.clear();
        // CurrentMarker moves on with every PushPlaced, so each piece lands at the end of the one
        // before. If a piece cannot be created, the shorter chain up to it is kept.
        for (const auto& part : m_bestChain) {
            TrackPartHolder* piece = SpawnPart(part, CurrentMarker());
            if (!piece) break;
            record.generatedTrack.push_back(part);
            PushPlaced(piece);
        }
        engine::Log::Error("Track " + std::to_string(currentTrack) + ": the race starts on the longest chain found, " +
                           std::to_string(record.generatedTrack.size()) + " pieces, " +
                           FormatLength(std::max(0.f, m_bestDistance)) + " of " + FormatLength(settings.trackLength));
    }

    // Added to the record only, after the search and the fallback, so these pieces neither count
    // towards the length nor get tested for crossings. From here on generatedTrack is longer than
    // m_placed.
    for (int i = 0; i < FINISH_DECORATION_PARTS_COUNT; ++i)
        record.generatedTrack.emplace_back(START_AND_FINISH_PART_ID, false, true);

    // Must run while the trial pieces still stand, because the planner receives them in m_placed.
    // That list has no entries for the finish run.
    if (m_context.planTrackObjects)
        engine::GuardedCall([&] { m_context.planTrackObjects(record, m_placed, settings); },
                            "Planning the track objects failed: ");
    ClearPlaced();
    m_record = nullptr;
}

std::string TrackGenerator::UnknownPiece(const GeneratedTrackData& record, const JSONDataHolder* data) {
    if (record.generatedTrack.empty()) return "(no pieces)";
    for (const auto& piece : record.generatedTrack) {
        if (piece.trackPartId == START_AND_FINISH_PART_ID) continue;
        bool known = false;
        if (data)
            for (const auto& meta : data->trackParts) known = known || meta.trackPartId == piece.trackPartId;
        if (!known) return piece.trackPartId.empty() ? "(empty id)" : piece.trackPartId;
    }
    return {};
}

// Reuses the stored road if it belongs to the current track, matches the seed when one is asked
// for, and names only known pieces. Otherwise it generates and saves a new one. With seed 42
// requested, a road stored with seed 7 is replaced.
engine::Task TrackGenerator::LoadOrGenerateCurrentPatternSequence(TrackGenerationContext context,
                                                                  GeneratedTrackData& record) {
    if (auto stored = TrackRecordPrefs::Load();
        stored && stored->trackNum == context.currentTrack && (!context.seed || stored->generationSeed == *context.seed)) {
        if (std::string unknown = UnknownPiece(*stored, context.dataHolder); unknown.empty()) {
            record = std::move(*stored);
            co_return;
        } else {
            // Replayed for ever otherwise: every launch would build the same road without it.
            engine::Log::Warning("The stored track " + std::to_string(stored->trackNum) +
                                 " names a road piece the game does not have (\"" + engine::Excerpt(unknown) +
                                 "\"); a new road is generated");
        }
    }
    // The context is moved away here, so the save callback below has to be fetched from the
    // generator.
    TrackGenerator generator(std::move(context));
    co_await generator.Generate(record);
    const Stats& s = generator.stats();
    engine::Log::Info("Track " + std::to_string(record.trackNum) + " generated: " +
                      std::to_string(record.generatedTrack.size()) + " pieces, " + std::to_string(s.stepBacks) +
                      " step backs, " + std::to_string(s.frames) + " frames");
    // Has to be created before both writes and stay alive until the function ends, so that it
    // spans the record and the callback's save.
    TryCatchPrefs::Transaction commit; // the road and the progress that names it reach the disk together
    TrackRecordPrefs::Save(record);
    UtilsCommon::SafeCall(generator.context().saveUserDataLocalAndOnCloud);
}

} // namespace drift
