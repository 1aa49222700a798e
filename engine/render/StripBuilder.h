#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshBuilder;

// The cross-section swept along a path: points from left to right, x across (to the path's
// right), y up. Segment k runs from point k to k + 1.
struct StripProfile {
    std::vector<Vector2> points;
    std::vector<Color> colors;    // per segment; missing entries are white
    std::vector<Color> altColors; // per segment; with altLength > 0 the segment alternates (kerbs)
    float altLength = 0;          // stripe length along the path

    // A flat band of the given width centred on the path.
    static StripProfile Flat(float width, Color color = Color::white());
};

// A painted line on top of the strip (a lane marking): solid when dashLength is 0.
struct LaneMarking {
    float offset = 0; // across the path, + to the right
    float width = 0.15f;
    float dashLength = 0;
    float gapLength = 0;
    float startOffset = 0; // where the first dash starts, along the path
    float height = 0.02f;  // above the profile's surface at `offset`
    Color color = Color::white();
};

// Sweeps a profile along a polyline (road pieces, rails). The frames follow the path's tangent
// with world up (or the given up vectors), so a flat path gives flat-shaded quads facing up.
// The true directions of a curve at the path's two ends, for strips laid end to end (road pieces):
// without them the end cross-sections follow the last chords, and at a bend the next piece's first
// cross-section meets the last one at an angle, leaving a wedge of ground showing. `overlap` runs
// the surface that far on past each end, so float rounding in the pieces' placement leaves no
// hairline either.
struct StripEnds {
    Vector3 startTangent, endTangent;
    float overlap = 0;
};

class StripBuilder {
public:
    static void Add(MeshBuilder& builder, const std::vector<Vector3>& path, const StripProfile& profile,
                    const std::vector<LaneMarking>& markings = {}, const std::vector<Vector3>* ups = nullptr,
                    const StripEnds* ends = nullptr);
    static Mesh Build(const std::vector<Vector3>& path, const StripProfile& profile,
                      const std::vector<LaneMarking>& markings = {});

    // Points on a piecewise cubic Bezier curve (3k + 1 control points), `samplesPerCurve` steps
    // per curve, both ends included.
    static std::vector<Vector3> SampleBezier(const std::vector<Vector3>& controlPoints, int samplesPerCurve);
    // Cumulative length at each path point.
    static std::vector<float> ArcLengths(const std::vector<Vector3>& path);
};

} // namespace engine
