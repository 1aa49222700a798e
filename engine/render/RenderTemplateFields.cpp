/*
 * Turns JSON template values into meshes and materials, checking each value as it is read. A mesh
 * goes through AddShape, which feeds one MeshBuilder and calls itself for the parts of a group; a
 * strip also gathers its path, Profile and Markings before StripBuilder adds it. A material goes
 * through ApplyProperties, which checks keys against the chosen shader. A CompileContext travels
 * along and grows with each key, so a failure names the exact spot. Code after a Fail relies on it
 * not returning.
 */
#include "engine/render/RenderTemplateFields.h"

#include <cstdint>
#include <optional>
#include <set>

#include "engine/core/DataLimits.h"

#include "engine/render/MeshBuilder.h"
#include "engine/render/Shader.h"
#include "engine/render/StripBuilder.h"

namespace engine {

namespace {

// Context for a member: key "mesh" and member "size" give "mesh.size" in the same file.
CompileContext Sub(const CompileContext& c, const std::string& key) { return {c.file, c.key + "." + key}; }

// Rejects misspelt or misplaced keys: "radius" passes on a sphere but fails on a box. The message
// reads "shape" as a string, so AddShape must have checked that first.
void CheckKeys(const json& v, const CompileContext& c, std::initializer_list<const char*> allowed) {
    static const std::set<std::string> common = {"shape", "position", "rotation", "scale", "color", "paint", "glow"};
    for (auto& [k, _] : v.items()) {
        if (common.count(k)) continue;
        bool ok = false;
        for (const char* a : allowed) ok = ok || k == a;
        if (!ok) Sub(c, k).Fail("unknown key of a \"" + v["shape"].get<std::string>() + "\" mesh");
    }
}

// Asks contains first, as in the readers below, because indexing a const json with a missing key
// is undefined.
float Float(const json& v, const char* key, float def, const CompileContext& c) {
    return v.contains(key) ? ReadFloat(v[key], Sub(c, key)) : def;
}

// Both bounds are allowed. A number written as 12.0 is refused, since JSON holds it as a float.
// The range is checked in 64 bits before narrowing, so a huge value fails instead of wrapping into
// range.
int Int(const json& v, const char* key, int def, int lo, int hi, const CompileContext& c) {
    if (!v.contains(key)) return def;
    if (!v[key].is_number_integer()) Sub(c, key).Fail("expected an integer");
    std::int64_t n = v[key].get<std::int64_t>();
    if (n < lo || n > hi) Sub(c, key).Fail("expected " + std::to_string(lo) + " to " + std::to_string(hi));
    return int(n);
}

Vector3 Vec3(const json& v, const char* key, Vector3 def, const CompileContext& c) {
    return v.contains(key) ? ReadVector3(v[key], Sub(c, key)) : def;
}

// Each point's context carries its index, so a bad third point is reported as "points[2]".
std::vector<Vector3> Points(const json& v, const CompileContext& c) {
    if (!v.is_array()) c.Fail("expected an array of [x, y, z]");
    std::vector<Vector3> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(ReadVector3(v[i], {c.file, c.key + "[" + std::to_string(i) + "]"}));
    return out;
}

// The strip's cross-section, from one of three forms: "width" for a flat one, a bare array of
// points, or an object that adds colours. The number of colours is not compared with the points
// here; AddShape fits the main list afterwards, while altColors pass through as given.
StripProfile Profile(const json& v, const CompileContext& c) {
    if (v.contains("width")) {
        if (v.contains("profile")) Sub(c, "width").Fail("give either \"width\" or \"profile\"");
        return StripProfile::Flat(Float(v, "width", 1, c), Color::white());
    }
    if (!v.contains("profile")) c.Fail("a strip needs a \"profile\" or a \"width\"");
    const json& p = v["profile"];
    CompileContext pc = Sub(c, "profile");
    StripProfile out;
    // Two points are the least that make one segment, and AddShape's points.size() - 1 relies on
    // there being some.
    auto readPoints = [&](const json& arr, const CompileContext& ac) {
        if (!arr.is_array() || arr.size() < 2) ac.Fail("expected at least two [x, y] points");
        for (size_t i = 0; i < arr.size(); ++i)
            out.points.push_back(ReadVector2(arr[i], {ac.file, ac.key + "[" + std::to_string(i) + "]"}));
    };
    auto readColors = [&](const json& arr, const CompileContext& ac, std::vector<Color>& dst) {
        if (!arr.is_array()) ac.Fail("expected an array of colours");
        for (size_t i = 0; i < arr.size(); ++i)
            dst.push_back(ReadColor(arr[i], {ac.file, ac.key + "[" + std::to_string(i) + "]"}));
    };
    if (p.is_array()) {
        readPoints(p, pc);
    } else if (p.is_object()) {
        for (auto& [k, _] : p.items())
            if (k != "points" && k != "colors" && k != "altColors" && k != "altLength") Sub(pc, k).Fail("unknown key");
        if (!p.contains("points")) pc.Fail("expected \"points\"");
        readPoints(p["points"], Sub(pc, "points"));
        if (p.contains("colors")) readColors(p["colors"], Sub(pc, "colors"), out.colors);
        if (p.contains("altColors")) readColors(p["altColors"], Sub(pc, "altColors"), out.altColors);
        out.altLength = Float(p, "altLength", 0, pc);
    } else {
        pc.Fail("expected [[x, y], ...] or {\"points\": ...}");
    }
    return out;
}

// No "markings" key means an empty list. For each marking, LaneMarking's own defaults stand in for
// missing keys, so changing them changes the templates that leave those keys out.
std::vector<LaneMarking> Markings(const json& v, const CompileContext& c) {
    std::vector<LaneMarking> out;
    if (!v.contains("markings")) return out;
    CompileContext mc = Sub(c, "markings");
    if (!v["markings"].is_array()) mc.Fail("expected an array");
    for (size_t i = 0; i < v["markings"].size(); ++i) {
        const json& m = v["markings"][i];
        CompileContext ic{c.file, mc.key + "[" + std::to_string(i) + "]"};
        if (!m.is_object()) ic.Fail("expected an object");
        for (auto& [k, _] : m.items())
            if (k != "offset" && k != "width" && k != "dash" && k != "gap" && k != "start" && k != "height" &&
                k != "color")
                Sub(ic, k).Fail("unknown key of a marking");
        LaneMarking lm;
        lm.offset = Float(m, "offset", lm.offset, ic);
        lm.width = Float(m, "width", lm.width, ic);
        lm.dashLength = Float(m, "dash", lm.dashLength, ic);
        lm.gapLength = Float(m, "gap", lm.gapLength, ic);
        // A dash too short to draw would loop for ever along the strip.
        if (lm.dashLength != 0 && !(lm.dashLength >= limits::MIN_MARKING_DASH))
            Sub(ic, "dash").Fail("expected 0 (solid) or at least " + std::to_string(limits::MIN_MARKING_DASH));
        // Written as a negation, like the dash check, so that NaN is refused as well as negative
        // numbers.
        if (!(lm.gapLength >= 0)) Sub(ic, "gap").Fail("expected 0 or more");
        lm.startOffset = Float(m, "start", lm.startOffset, ic);
        lm.height = Float(m, "height", lm.height, ic);
        if (m.contains("color")) lm.color = ReadColor(m["color"], Sub(ic, "color"));
        out.push_back(lm);
    }
    return out;
}

// How far a curve's strip runs on past its ends (units): hides the float seam between road pieces.
constexpr float BEZIER_STRIP_OVERLAP = 0.05f;

// Adds one shape, or a group's whole tree, to the builder. Transform, colour and paint come from
// the parent unless the shape sets its own, and must be set on the builder before the geometry is
// added. The local transform applies first: inside a group at [1, 0, 0] with scale 2, a part at
// [0, 1, 0] lands at [1, 2, 0].
void AddShape(MeshBuilder& b, const json& v, const CompileContext& c, const Matrix4x4& parent, Color parentColor,
              float parentPaint) {
    if (!v.is_object() || !v.contains("shape") || !v["shape"].is_string())
        c.Fail("expected a mesh description {\"shape\": \"box\", ...}");
    std::string shape = v["shape"].get<std::string>();
    Vector3 pos = Vec3(v, "position", {}, c);
    Quaternion rot = v.contains("rotation") ? ReadRotation(v["rotation"], Sub(c, "rotation")) : Quaternion{};
    Vector3 scale = Vec3(v, "scale", Vector3::one(), c);
    Matrix4x4 m = parent * Matrix4x4::TRS(pos, rot, scale);
    Color color = v.contains("color") ? ReadColor(v["color"], Sub(c, "color")) : parentColor;
    float paint = parentPaint;
    if (v.contains("paint")) {
        if (!v["paint"].is_boolean()) Sub(c, "paint").Fail("expected true or false");
        paint = v["paint"].get<bool>() ? 1.f : 0.f;
    }
    // A lamp: its own colour, unlit, so it reads on a night road (the car paint shader's middle mask).
    if (v.contains("glow")) {
        if (!v["glow"].is_boolean()) Sub(c, "glow").Fail("expected true or false");
        // Read after "paint", so a true glow wins over it. A false one keeps the paint value,
        // which may itself be a glow inherited from a group.
        if (v["glow"].get<bool>()) paint = MeshBuilder::GLOW_MASK;
    }
    b.SetTransform(m);
    b.SetColor(color);
    b.SetPaintMask(paint);

    if (shape == "box") {
        CheckKeys(v, c, {"size"});
        b.AddBox(Vec3(v, "size", Vector3::one(), c));
    } else if (shape == "cylinder" || shape == "cone") {
        // One branch reads both shapes because they take the same keys and defaults.
        CheckKeys(v, c, {"radius", "height", "segments"});
        float r = Float(v, "radius", 0.5f, c), h = Float(v, "height", 1, c);
        int seg = Int(v, "segments", 12, 3, 256, c);
        if (shape == "cone") b.AddCone(r, h, seg);
        else b.AddCylinder(r, h, seg);
    } else if (shape == "octahedron") {
        CheckKeys(v, c, {"size"});
        b.AddOctahedron(Vec3(v, "size", Vector3::one(), c));
    } else if (shape == "plane") {
        CheckKeys(v, c, {"size", "columns", "rows", "checker"});
        Vector2 size = v.contains("size") ? ReadVector2(v["size"], Sub(c, "size")) : Vector2{10, 10};
        int cols = Int(v, "columns", 1, 1, 1024, c), rows = Int(v, "rows", 1, 1, 1024, c);
        if (v.contains("checker")) {
            Color checker = ReadColor(v["checker"], Sub(c, "checker"));
            b.AddPlane(size, cols, rows, &checker);
        } else {
            b.AddPlane(size, cols, rows);
        }
    } else if (shape == "sphere") {
        CheckKeys(v, c, {"radius", "subdivisions"});
        b.AddSphere(Float(v, "radius", 0.5f, c), Int(v, "subdivisions", 1, 0, 5, c));
    } else if (shape == "strip") {
        CheckKeys(v, c, {"points", "bezier", "samples", "profile", "width", "markings"});
        std::vector<Vector3> path;
        std::optional<StripEnds> ends;
        // The two flags are equal when both keys are present or both are missing, and either case
        // is an error.
        if (v.contains("points") == v.contains("bezier")) c.Fail("a strip needs either \"points\" or \"bezier\"");
        if (v.contains("points")) {
            path = Points(v["points"], Sub(c, "points"));
        } else {
            std::vector<Vector3> cp = Points(v["bezier"], Sub(c, "bezier"));
            // Each curve after the first shares its start with the previous end: 4 points make one
            // curve, 7 make two, and 5 fail as 4 % 3 is 1. The size test must come first, because
            // for an empty array size() - 1 wraps to a number that divides by 3.
            if (cp.size() < 4 || (cp.size() - 1) % 3 != 0)
                Sub(c, "bezier").Fail("expected 3k + 1 control points (k >= 1)");
            path = StripBuilder::SampleBezier(cp, Int(v, "samples", 8, 1, 256, c));
            // A curve's strip is a road piece, laid end to end with the next one.
            ends = StripEnds{cp[1] - cp[0], cp[cp.size() - 1] - cp[cp.size() - 2], BEZIER_STRIP_OVERLAP};
        }
        if (path.size() < 2) Sub(c, "points").Fail("expected at least two points");
        StripProfile profile = Profile(v, c);
        // Segments without their own colour take the shape's.
        profile.colors.resize(profile.points.size() - 1, color);
        StripBuilder::Add(b, path, profile, Markings(v, c), nullptr, ends ? &*ends : nullptr);
    } else if (shape == "group") {
        CheckKeys(v, c, {"parts"});
        if (!v.contains("parts") || !v["parts"].is_array()) Sub(c, "parts").Fail("expected an array of shapes");
        // Parts get the group's combined matrix, colour and paint, and each sets the builder state
        // afresh, so nothing leaks from one part to the next. An empty array adds nothing.
        for (size_t i = 0; i < v["parts"].size(); ++i)
            AddShape(b, v["parts"][i], {c.file, c.key + ".parts[" + std::to_string(i) + "]"}, m, color, paint);
    } else {
        Sub(c, "shape").Fail("unknown shape \"" + shape +
                             "\" (box, cylinder, cone, octahedron, plane, sphere, strip, group)");
    }
}

// Sets properties one by one and stops at the first bad one, leaving the earlier ones set, so the
// material passed in may end up half changed.
void ApplyProperties(Material& m, const json& v, const CompileContext& c) {
    for (auto& [k, val] : v.items()) {
        CompileContext kc = Sub(c, k);
        // CompileMaterial handles these keys itself.
        if (k == "shader" || k == "name" || k == "shared") continue;
        if (k == "color") {
            m.setColor(ReadColor(val, kc));
        } else if (k == "renderQueue") {
            if (!val.is_number_integer()) kc.Fail("expected an integer");
            m.setRenderQueue(val.get<int>());
        } else if (!k.empty() && k[0] == '_') {
            // Only properties the shader declares are accepted, and the declared kind decides how
            // the value is read.
            const ShaderProperty* p = m.shader()->FindProperty(k);
            if (!p) kc.Fail("the shader \"" + m.shader()->name() + "\" has no property " + k);
            if (p->kind == ShaderProperty::Kind::Float) m.SetFloat(k, ReadFloat(val, kc));
            else if (p->kind == ShaderProperty::Kind::Color) m.SetColor(k, ReadColor(val, kc));
            else kc.Fail("textures cannot be set from a template");
        } else {
            kc.Fail("unknown key of a material");
        }
    }
}

} // namespace

// The root starts from the identity matrix, white and paint 1, so a shape that says nothing about
// paint is fully masked.
std::shared_ptr<Mesh> CompileMesh(const json& value, const CompileContext& context) {
    MeshBuilder b;
    try {
        AddShape(b, value, context, Matrix4x4::identity(), Color::white(), 1.f);
    } catch (const Error& e) {
        // The builder's own refusal (too many vertices) gets the file and key like every other.
        std::string what = e.what();
        // A message that already names the file came from a Fail deeper down and keeps its more
        // precise key. Others get the key of the whole mesh, not of the part being built.
        if (what.find(context.file) != std::string::npos) throw;
        context.Fail(what);
    }
    return std::make_shared<Mesh>(b.Build());
}

// A plain string goes straight to the shared materials. An object without "shared" makes a new
// material on every call, so two templates with equal objects do not share one.
std::shared_ptr<Material> CompileMaterial(const json& v, const CompileContext& c) {
    if (v.is_string()) return Material::Shared(v.get<std::string>());
    if (!v.is_object()) c.Fail("expected a material name or {\"shader\": ..., \"color\": ...}");
    const Shader* shader = Shader::Standard();
    if (v.contains("shader")) {
        if (!v["shader"].is_string()) Sub(c, "shader").Fail("expected a shader name");
        std::string name = v["shader"].get<std::string>();
        shader = Shader::Find(name);
        if (!shader) {
            std::string known;
            for (auto& n : Shader::Names()) known += (known.empty() ? "" : ", ") + n;
            Sub(c, "shader").Fail("unknown shader \"" + name + "\" (" + known + ")");
        }
    }
    if (v.contains("shared")) {
        if (!v["shared"].is_string()) Sub(c, "shared").Fail("expected a material name");
        std::string name = v["shared"].get<std::string>();
        // Validate against a scratch copy, so a bad template leaves the shared material alone.
        Material scratch(shader);
        ApplyProperties(scratch, v, c);
        auto m = Material::Shared(name, shader->name());
        // The properties go in only while the revision is 0 and the shader is the one asked for.
        // Otherwise the existing material is returned as it is, and this object's properties have
        // been checked but not applied.
        if (m->revision() == 0 && m->shader() == shader) ApplyProperties(*m, v, c);
        return m;
    }
    auto m = std::make_shared<Material>(shader);
    if (v.contains("name")) {
        if (!v["name"].is_string()) Sub(c, "name").Fail("expected a string");
        m->setName(v["name"].get<std::string>());
    }
    ApplyProperties(*m, v, c);
    return m;
}

} // namespace engine
