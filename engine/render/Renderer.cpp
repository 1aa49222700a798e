#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/VisibilityListener.h"

namespace engine {

namespace {
// Never destroyed: Renderers unregister in their destructors, and the world's own tear-down at exit runs
// after function statics like this one would have been destroyed.
std::vector<Renderer*>& List() {
    static auto* list = new std::vector<Renderer*>();
    return *list;
}
uint32_t g_listVersion = 0;
} // namespace

Renderer::~Renderer() { Unregister(); }

const std::vector<Renderer*>& Renderer::All() { return List(); }
uint32_t Renderer::allVersion() { return g_listVersion; }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    m_material = std::move(m);
    m_ownMaterial = false;
}

Material* Renderer::material() {
    if (!m_ownMaterial) {
        m_material = m_material ? std::make_shared<Material>(*m_material) : std::make_shared<Material>();
        m_ownMaterial = true;
    }
    return m_material.get();
}

void Renderer::OnEnable() {
    if (m_registered) return;
    List().push_back(this);
    ++g_listVersion;
    m_registered = true;
}

void Renderer::OnDisable() {
    // A renderer that stops drawing while seen reports it at the next render, like leaving the view.
    if (m_visible && gameObject()) RenderSystem::Get().QueueBecameInvisible(gameObject());
    m_visible = false;
    m_seen = false;
    Unregister();
}

bool Renderer::Listened() const {
    const GameObject* go = gameObject();
    if (!go) return false;
    if (m_listenersStamp != go->componentsStamp()) {
        m_listenersStamp = go->componentsStamp();
        m_listened = false;
        for (const auto& c : go->components())
            m_listened = m_listened || ComponentCast<VisibilityListener>(c.get()) != nullptr;
    }
    return m_listened;
}

void Renderer::Unregister() {
    if (!m_registered) return;
    std::erase(List(), this);
    ++g_listVersion;
    m_registered = false;
}

} // namespace engine
