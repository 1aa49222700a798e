#include "engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace engine {

namespace {

const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUV = aUV;
    gl_Position = uViewProj * world;
}
)";

// kMeshVertex with the two matrices read per instance; everything else, the arithmetic included,
// stays as it is, so a copy drawn in a batch lands on exactly the pixels it would alone.
std::string InstancedMeshVertex() {
    std::string v = kMeshVertex;
    auto replace = [&v](const std::string& from, const std::string& to) {
        for (size_t at = v.find(from); at != std::string::npos; at = v.find(from, at + to.size()))
            v.replace(at, from.size(), to);
    };
    replace("uniform mat4 uModel;\nuniform mat3 uNormalMatrix;\n",
            "layout(location = 4) in mat4 aModel;\nlayout(location = 8) in mat3 aNormalMatrix;\n");
    replace("uModel", "aModel");
    replace("uNormalMatrix", "aNormalMatrix");
    return v;
}

// Shared by the mesh fragment shaders: one directional light, ambient, linear fog by distance.
const char* kFragmentCommon = R"(#version 300 es
precision highp float;
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFogParams; // start, end, on
out vec4 fragColor;
vec3 ApplyFog(vec3 c) {
    if (uFogParams.z < 0.5) return c;
    float d = distance(vWorldPos, uCameraPos);
    float f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    return mix(uFogColor, c, f);
}
vec3 Diffuse(vec3 n) { return uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0); }
)";

std::string Frag(const char* body) { return std::string(kFragmentCommon) + body; }

const char* kStandard = R"(
uniform vec4 _Color;
void main() {
    vec4 albedo = _Color * vColor;
    fragColor = vec4(ApplyFog(albedo.rgb * Diffuse(normalize(vNormal))), albedo.a);
}
)";

const char* kUnlit = R"(
uniform vec4 _Color;
void main() {
    vec4 c = _Color * vColor;
    fragColor = vec4(ApplyFog(c.rgb), c.a);
}
)";

// Vertex alpha is the paint mask: painted parts (1) take "_MaskedColor", the rest (0) keep their
// colour, and lamps (0.5) shine in their own colour whatever the light.
const char* kCarPaint = R"(
uniform vec4 _Color;
uniform vec4 _MaskedColor;
uniform float _Glossiness;
void main() {
    vec3 n = normalize(vNormal);
    float mask = step(0.75, vColor.a);
    float lamp = step(0.25, vColor.a) * (1.0 - mask);
    vec3 albedo = mix(_Color.rgb * vColor.rgb, _MaskedColor.rgb * vColor.rgb, mask);
    vec3 h = normalize(normalize(uCameraPos - vWorldPos) - uLightDir);
    float spec = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, _Glossiness)) * _Glossiness * mask;
    vec3 lit = albedo * Diffuse(n) + uLightColor * spec;
    fragColor = vec4(ApplyFog(mix(lit, vColor.rgb, lamp)), 1.0);
}
)";

// A ghost car: the car shaded in the tint "_Color" with a little of its own colours left (paint in
// "_MaskedColor", lamps lit as in the car paint), see-through at the tint's alpha and brighter at the
// rim so its outline reads over the road. Drawn after the opaque world; it writes depth so a part hides the parts behind it.
const char* kGhost = R"(
uniform vec4 _Color;
uniform vec4 _MaskedColor;
void main() {
    vec3 n = normalize(vNormal);
    float mask = step(0.75, vColor.a);
    float lamp = step(0.25, vColor.a) * (1.0 - mask);
    vec3 albedo = mix(vColor.rgb, _MaskedColor.rgb * vColor.rgb, mask);
    vec3 lit = mix(albedo * Diffuse(n), vColor.rgb, lamp);
    float rim = 1.0 - abs(dot(n, normalize(uCameraPos - vWorldPos)));
    rim *= rim;
    float shade = dot(lit, vec3(0.3, 0.59, 0.11));
    vec3 c = mix(lit, _Color.rgb * (0.45 + shade), 0.7) + _Color.rgb * rim * 0.5;
    fragColor = vec4(ApplyFog(c), _Color.a * (0.75 + 0.25 * rim));
}
)";

// Puffs and skid marks are blended over many pixels for their few vertices, so their colour and
// fog are found per vertex: across a puff or a mark's segment the fog changes by a hair, and each
// pixel is left with the disc's falloff (puffs) or nothing at all (marks).
// A puff has one colour: its vertices differ only in fog, by a hair, so particles take it flat.
std::string VertexFog(const char* colorQualifier) {
    return std::string(R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams; // start, end, on
uniform vec4 _Color;
)") + colorQualifier + R"( out vec4 vColor;
out vec2 vDisc;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 c = _Color * aColor;
    if (uFogParams.z >= 0.5) {
        float d = distance(world.xyz, uCameraPos);
        float f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        c.rgb = mix(uFogColor, c.rgb, f);
    }
    vColor = c;
    vDisc = aUV * 2.0 - 1.0;
    gl_Position = uViewProj * world;
}
)";
}

const std::string kParticlesFragment = R"(#version 300 es
precision highp float;
flat in vec4 vColor;
in vec2 vDisc;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep()" + std::to_string(Shader::kPuffSoftFrom) + R"(, 1.0, length(vDisc))));
}
)";

const char* kVertexColorFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The gradient depends on the view ray's height only, and the ray's height is an affine function of
// the screen position. Below the horizon the sky is its plain bottom colour, which the camera's
// clear leaves there for free; above it the screen is cut into bands along the horizon, thin near
// it where the gradient bends most, with the colour found at their corners and interpolated. A few
// dozen triangles keep a pixel within a step or two of 8-bit colour of the exact gradient, and the
// pixels only pass their colour on.
constexpr int kSkyColumns = 3, kSkyRows = 12;

const std::string kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
out vec3 vColor;
const int kColumns = )" + std::to_string(kSkyColumns) + R"(;
const int kRows = )" + std::to_string(kSkyRows) + R"(;
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
vec3 Ray(vec2 p) {
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    return b.xyz / b.w - a.xyz / a.w;
}
void main() {
    int cell = gl_VertexID / 6;
    ivec2 corner = ivec2(cell % kColumns, cell / kColumns) + kCorners[gl_VertexID - cell * 6];
    // Height of the ray = a + dot(g, p): n points up the sky, the horizon is dot(n, p) = h.
    float a = Ray(vec2(0.0)).y;
    vec2 g = vec2(Ray(vec2(1.0, 0.0)).y - a, Ray(vec2(0.0, 1.0)).y - a);
    float len = length(g);
    bool level = len > 1e-6;
    vec2 n = level ? g / len : vec2(0.0, 1.0);
    vec2 t = vec2(-n.y, n.x);
    float h = level ? -a / len : (a > 0.0 ? -1e3 : 1e3);
    float lo = abs(n.x) + abs(n.y), side = abs(t.x) + abs(t.y); // the screen spans -lo..lo along n
    float across = mix(-side, side, float(corner.x) / float(kColumns));
    // From the horizon, or the screen's edge when the horizon is below it; thin rows near the
    // horizon only when it is on the screen. A horizon above the screen leaves no rows.
    float from = max(-lo, h), f = float(corner.y) / float(kRows);
    float up = from + (h > -lo ? f * f : f) * (max(lo, from) - from);
    vec2 p = n * up + t * across;
    float k = pow(clamp(normalize(Ray(p)).y, 0.0, 1.0), _Exponent);
    vColor = mix(_BottomColor.rgb, _TopColor.rgb, k);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

using Kind = ShaderProperty::Kind;

std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Library() {
    static std::map<std::string, std::unique_ptr<Shader>, std::less<>> lib = [] {
        std::map<std::string, std::unique_ptr<Shader>, std::less<>> m;
        auto add = [&](Shader::Desc d) {
            std::string n = d.name;
            m.emplace(n, std::make_unique<Shader>(std::move(d)));
        };
        ShaderProperty color{"_Color", Kind::Color, {1, 1, 1, 1}};
        const std::string instanced = InstancedMeshVertex();

        add({"Standard", kMeshVertex, Frag(kStandard), {color}, 2000, BlendMode::Opaque, true, true, false, 3, {},
             instanced});
        add({"Unlit", kMeshVertex, Frag(kUnlit), {color}, 2000, BlendMode::Opaque, true, true, false, 3, {},
             instanced});
        add({"Transparent", kMeshVertex, Frag(kStandard), {color}, 3000, BlendMode::Alpha, false, true, false});
        add({"CarPaint", kMeshVertex, Frag(kCarPaint),
             {color, {"_MaskedColor", Kind::Color, {1, 1, 1, 1}}, {"_Glossiness", Kind::Float, {0.6f, 0, 0, 0}}},
             2000, BlendMode::Opaque, true, true, false, 3, {}, instanced});
        add({"Ghost", kMeshVertex, Frag(kGhost), {{"_Color", Kind::Color, {0.6f, 0.9f, 1, 0.45f}},
             {"_MaskedColor", Kind::Color, {1, 1, 1, 1}}}, 3000, BlendMode::Alpha, true, true, false});
        add({"Particles", VertexFog("flat"), kParticlesFragment, {color}, 3100, BlendMode::Alpha, false, false, false});
        add({"SkidMarks", VertexFog(""), kVertexColorFragment, {color}, 2400, BlendMode::Alpha, false, false, true});
        add({"Skybox",
             kSkyVertex,
             kSkyFragment,
             {{"_TopColor", Kind::Color, {0.32f, 0.55f, 0.86f, 1}},
              {"_BottomColor", Kind::Color, {0.85f, 0.9f, 0.95f, 1}},
              {"_Exponent", Kind::Float, {0.6f, 0, 0, 0}}},
             1000, BlendMode::Opaque, false, false, false, kSkyColumns * kSkyRows * 6,
             "_BottomColor"});
        return m;
    }();
    return lib;
}

} // namespace

const Shader* Shader::Find(const std::string& name) {
    auto& lib = Library();
    auto it = lib.find(name);
    return it == lib.end() ? nullptr : it->second.get();
}

const Shader* Shader::Standard() {
    static const Shader* s = Find("Standard");
    return s;
}

const Shader* Shader::Particles() {
    static const Shader* s = Find("Particles");
    return s;
}

float Shader::PuffVisibleRadius(float alpha) {
    // Half a step of 8-bit colour, against the largest possible difference of colours.
    const float least = 0.5f / 255.f;
    if (!(alpha > least)) return 0;
    // The falloff is 1 - smoothstep; invert smoothstep(t) = 1 - least / alpha for t.
    float s = 1 - least / alpha;
    float t = 0.5f - std::sin(std::asin(std::clamp(1 - 2 * s, -1.f, 1.f)) / 3);
    return std::min(1.f, kPuffSoftFrom + (1 - kPuffSoftFrom) * t);
}

std::vector<std::string> Shader::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Library()) out.push_back(k);
    return out;
}

const ShaderProperty* Shader::FindProperty(const std::string& name) const {
    for (const ShaderProperty& p : m_desc.properties)
        if (p.name == name) return &p;
    return nullptr;
}

} // namespace engine
