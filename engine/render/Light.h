#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

// A directional light shining along its object's forward axis. The scene is lit by one: the
// brightest enabled light (ambience presets switch light groups on and off).
class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;

    Vector3 direction() const;

    void OnEnable() final;
    void OnDisable() final;
    ~Light() override;

    // The light the scene is drawn with, or null.
    static Light* Main();
    static const std::vector<Light*>& All();

private:
    void Unregister();
    bool m_registered = false;
};

} // namespace engine
