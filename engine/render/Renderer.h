#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

namespace engine {

class Material;

// Base of everything drawn in the 3D world (mesh renderers, particles, skid marks). Enabled
// renderers are known to the RenderSystem, which culls them against each camera and tells the
// object's VisibilityListener components when that changes.
class Renderer : public Component {
public:
    ~Renderer() override;

    // What it covers in world space.
    virtual Bounds bounds() const = 0;
    // As of the last render. A run that draws nothing (headless) follows only the renderers whose
    // object has a VisibilityListener: nothing else could tell.
    bool isVisible() const { return m_visible; }

    const std::shared_ptr<Material>& sharedMaterial() const { return m_material; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: made as a copy of the shared one on first use, so changing it
    // (a bot's paint) leaves the other copies alone.
    Material* material();
    bool hasOwnMaterial() const { return m_ownMaterial; }

    void OnEnable() final;
    void OnDisable() final;

    // The enabled renderers of active objects, in the order they were enabled.
    static const std::vector<Renderer*>& All();
    // Bumped whenever a renderer joins or leaves All().
    static uint32_t allVersion();

protected:
    Renderer() = default;

private:
    friend class RenderSystem;
    void Unregister();
    bool Listened() const;

    std::shared_ptr<Material> m_material;
    bool m_ownMaterial = false;
    bool m_registered = false;
    bool m_visible = false;
    bool m_seen = false; // by a camera during the current frame
    mutable bool m_listened = false;
    mutable uint32_t m_listenersStamp = UINT32_MAX; // the object's components stamp m_listened is for
};

} // namespace engine
