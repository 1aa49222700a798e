/*
 * Registers the render components under the names templates use and ties template keys to their
 * members. Plain members go through Field. Values that need building or checking go through
 * Custom, which works in two steps: the outer function reads the JSON with the compile context,
 * and the function it returns applies the finished value to a component.
 */
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderStartup.h"
#include "engine/render/RenderTemplateFields.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/SkidMarks.h"

namespace engine {

namespace {
// The material is compiled once and the returned setter holds it by shared pointer, so every
// component that setter runs on shares the same material. R can be any type with
// setSharedMaterial.
template <class R> auto MaterialField() {
    return [](const json& v, const CompileContext& c) -> std::function<void(R&, const InstanceContext&)> {
        auto m = CompileMaterial(v, c);
        return [m](R& r, const InstanceContext&) { r.setSharedMaterial(m); };
    };
}
} // namespace

// The quoted names are what templates spell: renaming a C++ member leaves templates valid,
// renaming a string does not.
void RegisterRenderComponents() {
    auto& reg = ComponentRegistry::Get();

    reg.Add<MeshRenderer>("MeshRenderer")
        .Custom("mesh",
                [](const json& v, const CompileContext& c) -> std::function<void(MeshRenderer&, const InstanceContext&)> {
                    // Compiled outside the returned setter, so applying it to many renderers
                    // shares one mesh instead of building a copy for each.
                    std::shared_ptr<const Mesh> mesh = CompileMesh(v, c);
                    return [mesh](MeshRenderer& r, const InstanceContext&) { r.setMesh(mesh); };
                })
        .Custom("material", MaterialField<MeshRenderer>());

    reg.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Custom("clearFlags",
                [](const json& v, const CompileContext& c) -> std::function<void(Camera&, const InstanceContext&)> {
                    // The index in this list is cast to CameraClearFlags below, so its order must
                    // follow the enum's values: "Depth" becomes 2.
                    static const char* names[] = {"Skybox", "SolidColor", "Depth", "Nothing"};
                    // Stays -1 for an unknown name or another JSON type, so the range check below
                    // reports both, along with integers outside 0 to 3.
                    int value = -1;
                    if (v.is_number_integer()) value = v.get<int>();
                    if (v.is_string())
                        for (int i = 0; i < 4; ++i)
                            if (v.get<std::string>() == names[i]) value = i;
                    if (value < 0 || value > 3) c.Fail("expected \"Skybox\", \"SolidColor\", \"Depth\" or \"Nothing\"");
                    auto flags = CameraClearFlags(value);
                    return [flags](Camera& cam, const InstanceContext&) { cam.clearFlags = flags; };
                })
        .Custom("rect", [](const json& v, const CompileContext& c) -> std::function<void(Camera&, const InstanceContext&)> {
            // The size is checked before the reads below index the array. Fractions become pixels
            // in BuildPass: x = 0.5 on a target 1280 wide starts at pixel 640.
            if (!v.is_array() || v.size() != 4) c.Fail("expected [x, y, width, height] in fractions of the screen");
            Rect r{ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c), ReadFloat(v[3], c)};
            return [r](Camera& cam, const InstanceContext&) { cam.rect = r; };
        });

    // BuildPass multiplies the two, so intensity 0 leaves a black light and the ambient colour
    // alone.
    reg.Add<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);

    // Awake is where playOnAwake is read, so its value has to be applied before then to take
    // effect.
    reg.Add<ParticleSystem>("ParticleSystem")
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Custom("material", MaterialField<ParticleSystem>());

    reg.Add<SkidMarks>("SkidMarks")
        .Field("maxMarks", &SkidMarks::maxMarks)
        .Field("markWidth", &SkidMarks::markWidth)
        .Field("groundOffset", &SkidMarks::groundOffset)
        .Field("minDistance", &SkidMarks::minDistance)
        .Field("color", &SkidMarks::color)
        .Custom("material", MaterialField<SkidMarks>());

    reg.Add<SceneRenderSettings>("SceneRenderSettings")
        .Field("ambientLight", &SceneRenderSettings::ambientLight)
        .Field("fog", &SceneRenderSettings::fog)
        .Field("fogColor", &SceneRenderSettings::fogColor)
        .Field("fogStart", &SceneRenderSettings::fogStart)
        .Field("fogEnd", &SceneRenderSettings::fogEnd)
        .Field("skyTopColor", &SceneRenderSettings::skyTopColor)
        .Field("skyBottomColor", &SceneRenderSettings::skyBottomColor);
}

} // namespace engine
