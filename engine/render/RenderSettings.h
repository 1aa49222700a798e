#pragma once
#include <memory>

#include "engine/math/Color.h"

namespace engine {

class Material;

// The scene's global lighting: ambient colour, linear fog and the sky material (a "Skybox"
// material with "_TopColor" / "_BottomColor"). The ambience presets of a track set these.
class RenderSettings {
public:
    static Color ambientLight();
    static void setAmbientLight(Color c);
    static bool fog();
    static void setFog(bool on);
    static Color fogColor();
    static void setFogColor(Color c);
    static float fogStartDistance();
    static void setFogStartDistance(float d);
    static float fogEndDistance();
    static void setFogEndDistance(float d);

    // Never null: without one set, a default blue gradient.
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> m);
    // Shorthand: the current sky material's two gradient colours.
    static void SetSkyGradient(Color top, Color bottom);

    // Back to the defaults (tests, scene builders).
    static void Reset();
};

} // namespace engine
