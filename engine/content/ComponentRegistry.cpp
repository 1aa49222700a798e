/*
 * Looks up component types by name and turns JSON template values into numbers, vectors,
 * rotations, colours and references. The numeric readers rest on ReadFloat, and a value of the
 * wrong shape goes to CompileContext::Fail, which throws, so no reader needs a return after it.
 * ReadReference also asks the registry, so a type has to be registered before a template that
 * names it in a reference is compiled.
 */
#include "engine/content/ComponentRegistry.h"

#include <cstdlib>

namespace engine {

// Built on the first call, so registration that runs during static initialisation works whatever
// order the files are initialised in.
ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

// The pointer stays valid while more types are added, since unordered_map does not move its
// elements; adding the same name again refills that same entry.
const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : &it->second;
}

// The name returned need not be registered, so a caller still has to check Find for null.
std::string ComponentRegistry::NameOf(const Component& c) const {
    std::string cls = c.TypeName();
    if (m_types.count(cls)) return cls;
    return cls;
}

float ReadFloat(const json& v, const CompileContext& c) {
    if (!v.is_number()) c.Fail("expected a number");
    return v.get<float>();
}

Vector2 ReadVector2(const json& v, const CompileContext& c) {
    if (v.is_array() && v.size() == 2) return {ReadFloat(v[0], c), ReadFloat(v[1], c)};
    if (v.is_object() && v.contains("x") && v.contains("y")) return {ReadFloat(v["x"], c), ReadFloat(v["y"], c)};
    c.Fail("expected [x, y]");
}

Vector3 ReadVector3(const json& v, const CompileContext& c) {
    if (v.is_array() && v.size() == 3) return {ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c)};
    if (v.is_object() && v.contains("x") && v.contains("y") && v.contains("z"))
        return {ReadFloat(v["x"], c), ReadFloat(v["y"], c), ReadFloat(v["z"], c)};
    c.Fail("expected [x, y, z]");
}

// Four numbers are scaled to unit length: [0, 0, 0, 2] reads as [0, 0, 0, 1].
Quaternion ReadRotation(const json& v, const CompileContext& c) {
    if (v.is_array() && v.size() == 3) return Quaternion::Euler(ReadVector3(v, c));
    if (v.is_array() && v.size() == 4)
        return Quaternion{ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c), ReadFloat(v[3], c)}.normalized();
    c.Fail("expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
}

Color ReadColor(const json& v, const CompileContext& c) {
    if (v.is_object()) {
        // Missing channels default to black and opaque, so {"g": 1} is solid green.
        auto get = [&](const char* k, float d) { return v.contains(k) ? ReadFloat(v[k], c) : d; };
        return {get("r", 0), get("g", 0), get("b", 0), get("a", 1)};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4))
        return {ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c), v.size() == 4 ? ReadFloat(v[3], c) : 1.f};
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                // Reads the two digits at i: in "#ff8000", hex(3) takes "80", which is 128 / 255,
                // about 0.502. If strtol stops early, as on "1g", end is left on a character other
                // than the terminator and the colour is refused.
                auto hex = [&](size_t i) {
                    char* end = nullptr;
                    std::string part = s.substr(i, 2);
                    long n = std::strtol(part.c_str(), &end, 16);
                    if (*end) c.Fail("bad colour \"" + s + "\"");
                    return float(n) / 255.f;
                };
                return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
            }
        }
    }
    c.Fail("expected a colour {r,g,b,a}, [r,g,b,a] or \"#rrggbb\"");
}

ObjectReference ReadReference(const json& v, const CompileContext& c) {
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>()[0] != '@')
        c.Fail("expected a reference \"@path\" or \"@path:Type\"");
    // "@arm/hand:Light" gives path "arm/hand" and typeName "Light". Without a colon the whole text
    // is the path and typeName stays empty, which skips the registry check.
    std::string s = v.get<std::string>().substr(1);
    ObjectReference r;
    auto colon = s.find(':');
    r.path = s.substr(0, colon);
    if (colon != std::string::npos) r.typeName = s.substr(colon + 1);
    if (!r.typeName.empty() && !ComponentRegistry::Get().Find(r.typeName))
        c.Fail("unknown component type \"" + r.typeName + "\" in reference");
    return r;
}

} // namespace engine
