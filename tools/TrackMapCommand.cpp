/*
 * Generates one track from the design data and paints it from above into a PNG. The command parses
 * its options, loads the data, seeds the random generator, then runs the generation and spawning
 * tasks by stepping the engine's frames itself. The spawned parts supply lengths, outlines and
 * splines, while the generated record supplies object and decoration positions. World x-z bounds
 * then fix one scale for the whole picture, and layers are painted from the ground up, with the
 * legend last. Generation must finish before spawning, and spawning before anything is measured.
 */
#include "TrackMapCommand.h"
#include "PlotCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderStartup.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/BezierSpline.h"
#include "game/cars/DrivingComponents.h"
#include "game/race/RaceComponents.h"
#include "game/race/RoadsideObjects.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackGenerator.h"
#include "game/race/TrackPartHolder.h"

namespace {

using plot::Canvas;
using plot::Rgb;

// EXIT_USAGE is for bad arguments; EXIT_FAILED is for design data, generation or output that did
// not work out.
constexpr int EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2;

const char* TRACK_MAP_USAGE =
    "usage: driftrails-tool track-map --track N [--seed S] [--assets DIR] --out FILE.png\n"
    "  Generates the track for number N (no save is touched; the seed defaults to N) and draws it from\n"
    "  above: piece footprints, the race spline, pillars or walls, gems, decorations and the finish, with a\n"
    "  legend of the track number, mode, length and piece count.\n";

// Returns the exit code so that the option loop can report and leave in one statement.
int MapUsage(const std::string& complaint) {
    std::cerr << "driftrails-tool track-map: " << complaint << "\n\n" << TRACK_MAP_USAGE;
    return EXIT_USAGE;
}

// Has no behaviour of its own: StartTask is called on a component, and this gives RunTask one to
// call it on.
class TaskHost : public engine::Component {};

// Steps the application by a fixed 1/60 second until the task is done or maxFrames is used up. A
// task already done after StartTask costs no frame, and false means the limit came first.
bool RunTask(engine::Component* host, engine::Task task, int maxFrames) {
    engine::TaskHandle h = host->StartTask(std::move(task));
    for (int i = 0; i < maxFrames && !h.IsDone(); ++i) engine::Application::Get().Frame(1.0 / 60.0);
    return h.IsDone();
}

// Picks the first level range that contains n and whose settings id exists. If the id is not
// found, the search goes on with later ranges; after that the last settings entry is used, or a
// default one when the list is empty.
drift::TrackGenerationSettings SettingsFor(const drift::JSONDataHolder& d, int n) {
    for (const auto& h : d.trackSettingsByNum)
        if (h.minLvl <= n && n <= h.maxLvl)
            for (const auto& s : d.tracksSettings)
                if (s.id == h.trackSettingsId) return s;
    return d.tracksSettings.empty() ? drift::TrackGenerationSettings{} : d.tracksSettings.back();
}

// Follows the same search and fallback as SettingsFor, but through botSettingsId and the bot
// settings list.
drift::TrackBotsSettings BotsFor(const drift::JSONDataHolder& d, int n) {
    for (const auto& h : d.trackSettingsByNum)
        if (h.minLvl <= n && n <= h.maxLvl)
            for (const auto& s : d.trackBotsSettings)
                if (s.id == h.botSettingsId) return s;
    return d.trackBotsSettings.empty() ? drift::TrackBotsSettings{} : d.trackBotsSettings.back();
}

// Matches case-sensitive parts of the prefab id, and the first hit wins: an id with both "Tree"
// and "Rock" in it comes out green.
Rgb DecorColor(const std::string& id) {
    if (id.find("Tree") != std::string::npos || id.find("Bush") != std::string::npos) return {46, 110, 52};
    if (id.find("Cactus") != std::string::npos) return {90, 150, 70};
    if (id.find("Rock") != std::string::npos || id.find("Mesa") != std::string::npos) return {150, 120, 100};
    if (id.find("Building") != std::string::npos || id.find("Barn") != std::string::npos) return {170, 160, 150};
    return {120, 130, 90};
}

} // namespace

int TrackMapCommand(const std::vector<std::string>& args) {
    // -1 marks the option as not given; the parser accepts nothing below 1, so the check after the
    // loop can tell the difference.
    int track = -1;
    bool hasSeed = false;
    unsigned seed = 0;
    std::string out, assets = DRIFT_SOURCE_ASSETS;
    // Accepts a number only if it uses up the whole string: "12" passes, while "12x" stops after
    // two characters and fails. stol throws on text without digits and on overflow, and both
    // become false.
    auto number = [](const std::string& s, long& v) {
        try {
            size_t used = 0;
            v = std::stol(s, &used);
            return used == s.size();
        } catch (...) {
            return false;
        }
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument and moves i onto it, so the loop's own ++i then steps past
        // the value. False means the option was the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::cout << TRACK_MAP_USAGE;
            return EXIT_OK;
        } else if (a == "--track") {
            // The order matters: v has to be filled before it is parsed, and n is meaningful only
            // once parsing succeeded.
            if (!value(v) || !number(v, n) || n < 1) return MapUsage("--track needs a track number from 1");
            track = int(n);
        } else if (a == "--seed") {
            if (!value(v) || !number(v, n) || n < 0) return MapUsage("--seed needs a whole number from 0");
            // A separate flag is needed because 0 is a valid seed and cannot double as "not
            // given".
            hasSeed = true;
            seed = unsigned(n);
        } else if (a == "--out") {
            if (!value(out)) return MapUsage("--out needs a file");
        } else if (a == "--assets") {
            if (!value(assets)) return MapUsage("--assets needs a folder");
        } else {
            return MapUsage("unknown option " + a);
        }
    }
    if (track < 1) return MapUsage("--track is required");
    if (out.empty()) return MapUsage("--out is required");

    engine::Resources::SetRoot(assets);
    std::string text;
    {
        // A file that cannot be opened leaves text empty, which the check below reports together
        // with a parse failure.
        std::ifstream in(assets + "/DB/dictionaries.json");
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    drift::JSONDataHolder data;
    // A truthy result from ParseDesignDocument counts as failure here.
    if (text.empty() || drift::ParseDesignDocument(text, data)) {
        std::cerr << "driftrails-tool track-map: cannot read the design data in " << assets << "/DB\n";
        return EXIT_FAILED;
    }
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    drift::RegisterDrivingComponents();
    drift::RegisterRaceComponents();
    // Seeding comes before the generator runs, since its random draws decide the track. Without
    // --seed, track 7 uses seed 7.
    engine::Random::Seed(hasSeed ? seed : unsigned(track));

    auto* host = engine::GameObject::Create("TrackMap")->AddComponent<TaskHost>();
    auto* spline = engine::GameObject::Create("RoadSplineCenter")->AddComponent<drift::BezierSpline>();
    // The context keeps a pointer to data, and its callbacks capture data and spline by reference,
    // so these locals must outlive the generator.
    drift::TrackGenerationContext context;
    context.dataHolder = &data;
    context.currentTrack = track;
    context.getTrackSettingsByNum = [&data](int n) { return SettingsFor(data, n); };
    context.getBotSettingsByTrackNum = [&data](int n) { return BotsFor(data, n); };
    // The one road spline is passed for both spline arguments of RoadsideObjects.
    context.planTrackObjects = [&](drift::GeneratedTrackData& record, const std::vector<drift::TrackPartHolder*>& parts,
                                   const drift::TrackGenerationSettings& settings) {
        drift::RoadsideObjects(record, *spline, *spline).PlanTrackObjects(parts, data, settings);
    };
    drift::GeneratedTrackData record;
    drift::TrackGenerator generator(context);
    // Fails in two ways: the task is still running after 200000 frames, or it finished with no
    // pieces in the record.
    if (!RunTask(host, generator.Generate(record), 200000) || record.generatedTrack.empty()) {
        std::cerr << "driftrails-tool track-map: the track could not be generated\n";
        return EXIT_FAILED;
    }
    std::vector<engine::Ref<drift::TrackPartHolder>> built;
    // The record only describes the pieces; borders, splines and lengths are read from the spawned
    // parts.
    RunTask(host, drift::TrackBuilder::SpawnTrackParts(record.generatedTrack, {}, built), 100000);
    // Holds the non-null entries of built as plain pointers, in the same order, which later
    // decides which finish pieces are framed.
    std::vector<drift::TrackPartHolder*> parts;
    // Sums race pieces only, leaving out the finish decoration. A race piece without a spline
    // still counts in raceParts but adds no length.
    float length = 0;
    int raceParts = 0;
    for (auto& p : built)
        if (p) {
            parts.push_back(p.get());
            if (!p->finishDecoration) {
                ++raceParts;
                if (p->spline) length += p->spline->GetLength();
            }
        }
    // Joins the centre lines of the parts into the one spline that is sampled below for the pale
    // race line, so it must run before that loop.
    drift::TrackBuilder::UpdateSplineFromTrackParts(*spline, parts, [](drift::TrackPartHolder& p) { return p.centerSpline.get(); });

    // Bounds of everything drawn, in world x-z.
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    // The bounds start inside out at ±1e30, so the first point sets both the minimum and the
    // maximum.
    auto grow = [&](float x, float z) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    };
    // The long decorative run after the finish would shrink the picture: only its start is framed.
    int finishPartsFramed = 0;
    for (auto* p : parts) {
        // The counter moves only for finish pieces, because && stops early for the others. Pieces
        // left out here are still drawn later, and the canvas clips what falls outside.
        if (p->finishDecoration && ++finishPartsFramed > 2) continue;
        // Border points are two-dimensional: their y is the world z.
        for (const auto& c : p->GetBorderRectPoints()) grow(c.x, c.y);
    }
    // Decorations are not measured, so one far from the road may fall outside the picture.
    for (const auto& e : record.objectsPositions)
        for (const auto& q : e.positions) grow(q.x, q.z);
    // Besides leaving a border, this makes each framed side at least 40 units, so the scale
    // division never meets a zero span.
    const float margin = 20;
    minX -= margin, maxX += margin, minZ -= margin, maxZ += margin;
    const float maxSide = 1600, legend = 70;
    // One scale for both axes keeps shapes true. A 400 by 200 area gives min(4, 8) = 4, so the map
    // takes 1600 by 800 pixels and the image is 870 high with the legend.
    const float scale = std::min(maxSide / (maxX - minX), maxSide / (maxZ - minZ));
    const bool bonus = record.gameMode == drift::GameMode::BonusLvl;
    std::ostringstream line1, line2;
    // Length reads as measured / recorded, and pieces as race + finish decoration.
    line1 << "TRACK " << record.trackNum << "   MODE " << (bonus ? "BONUS" : "ONEWAY") << "   LENGTH " << int(std::lround(length))
          << " / " << int(std::lround(record.trackLength)) << "   PIECES " << raceParts << " + "
          << (int(parts.size()) - raceParts);
    line2 << "SEED " << (hasSeed ? seed : unsigned(track)) << "   AMBIENCE " << record.ambientPresetId
          << "   RED PILLARS  ORANGE WALLS  CYAN GEMS  CHECKER FINISH";
    // 18 and 12 are the character advances of Text at scales 3 and 2, and 24 is the 12 pixel left
    // inset on both sides. Lines of 60 and 80 characters need max(1080, 960) + 24 = 1104.
    const int legendWidth = int(std::max(line1.str().size() * 18, line2.str().size() * 12)) + 24;
    const int w = std::max(legendWidth, int((maxX - minX) * scale)), h = int((maxZ - minZ) * scale + legend);
    Canvas img(w, h, {96, 128, 70});
    // North (+z) up, east (+x) right.
    auto px = [&](float x) { return (x - minX) * scale; };
    // Image rows grow downwards, so z is flipped: maxZ lands just under the legend. At scale 4, a
    // point 25 units south of maxZ is on row 70 + 100 = 170.
    auto py = [&](float z) { return legend + (maxZ - z) * scale; };

    for (auto* p : parts) {
        const auto& r = p->GetBorderRectPoints();
        const Rgb c = p->finishDecoration ? Rgb{70, 90, 60} : Rgb{200, 200, 120};
        // The modulo joins the fourth corner back to the first.
        for (int k = 0; k < 4; ++k)
            img.Line(px(r[size_t(k)].x), py(r[size_t(k)].y), px(r[size_t((k + 1) % 4)].x), py(r[size_t((k + 1) % 4)].y), 0.8f, c);
    }
    for (auto* p : parts) {
        drift::BezierSpline* s = p->centerSpline.get();
        if (!s) continue;
        const Rgb c = p->finishDecoration ? Rgb{90, 90, 96} : Rgb{55, 58, 64};
        // Stamps about a hundred overlapping discs per piece, 8 world units in radius but never
        // under 1.5 pixels, so the road stays visible on a long track.
        for (float t = 0; t <= 1.f; t += 0.01f) {
            const auto q = s->GetPoint(t);
            img.Disc(px(q.x), py(q.z), std::max(1.5f, 8.f * scale), c);
        }
    }
    for (float t = 0; t < 1.f; t += 0.0005f) {
        const auto q = spline->GetPoint(t);
        img.Disc(px(q.x), py(q.z), 1.0f, {245, 245, 240});
    }
    // Painted before the objects, so a tree never hides a gem or pillar.
    for (const auto& e : record.decorPositions)
        for (const auto& q : e.positions) img.Disc(px(q.x), py(q.z), std::max(1.5f, 2.f * scale), DecorColor(e.prefabId));
    // Prefabs that match none of the branches are not drawn, although they did widen the bounds.
    for (const auto& e : record.objectsPositions) {
        for (size_t i = 0; i < e.positions.size(); ++i) {
            const auto q = e.positions[i];
            const float x = px(q.x), y = py(q.z);
            if (e.prefabId == drift::RoadsideObjects::PILLAR_PREFAB) {
                // Rect leaves out its far edge, so -3 to +4 gives a 7 by 7 square centred on the
                // pillar, whatever the scale.
                img.Rect(int(x) - 3, int(y) - 3, int(x) + 4, int(y) + 4, {220, 50, 40});
            } else if (e.prefabId == drift::RoadsideObjects::CUBES_WALL_PREFAB) {
                // yRotations may be shorter than positions; a missing entry counts as 0 degrees.
                const float yaw = (i < e.yRotations.size() ? e.yRotations[i] : 0) * 3.14159265f / 180.f;
                const float dx = std::cos(yaw) * 3.f * scale + 1, dy = std::sin(yaw) * 3.f * scale;
                img.Line(x - dx, y + dy, x + dx, y - dy, 2.f, {240, 140, 40});
            } else if (e.prefabId == drift::RoadsideObjects::GEM_PREFAB) {
                img.Disc(x, y, 2.5f, {60, 215, 255});
            } else if (e.prefabId == drift::RoadsideObjects::FINISH_LINE_PREFAB) {
                const float yaw = (i < e.yRotations.size() ? e.yRotations[i] : 0) * 3.14159265f / 180.f;
                // Across the road: the road's right in picture coordinates.
                const float rx = std::cos(yaw), ry = std::sin(yaw);
                // Eight segments of 2.5 units run from -10 to +10 across the road; k = -4 covers
                // -10 to -7.5.
                for (int k = -4; k < 4; ++k) {
                    const float a = float(k) * 2.5f * scale, b = float(k + 1) * 2.5f * scale;
                    // For negative odd k the remainder is -1, which still counts as true, so the
                    // colours alternate across the centre too.
                    img.Line(x + rx * a, y + ry * a, x + rx * b, y + ry * b, 2.5f, k % 2 ? Rgb{20, 20, 20} : Rgb{250, 250, 250});
                }
            }
        }
    }

    // Painted after the map to cover anything that reached into the legend band, such as unframed
    // finish pieces or decorations.
    img.Rect(0, 0, w, int(legend), {30, 32, 36});
    img.Text(12, 10, line1.str(), 3, {240, 240, 240});
    img.Text(12, 44, line2.str(), 2, {190, 190, 190});
    if (!img.Save(out)) {
        std::cerr << "driftrails-tool track-map: cannot write " << out << "\n";
        return EXIT_FAILED;
    }
    std::cout << out << ": track " << record.trackNum << ", " << (bonus ? "BonusLvl" : "OneWay") << ", length "
              << int(std::lround(length)) << ", " << raceParts << " pieces\n";
    // Waits until the drawing is over, because host, spline and parts all point to components in
    // the world.
    engine::World::Get().Clear();
    return EXIT_OK;
}
