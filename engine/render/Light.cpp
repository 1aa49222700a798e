#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Never destroyed: Lights unregister in their destructors, and the world's own tear-down at exit runs
// after function statics like this one would have been destroyed.
std::vector<Light*>& List() {
    static auto* list = new std::vector<Light*>();
    return *list;
}
} // namespace

Light::~Light() { Unregister(); }

void Light::OnEnable() {
    if (m_registered) return;
    List().push_back(this);
    m_registered = true;
}

void Light::OnDisable() { Unregister(); }

void Light::Unregister() {
    if (!m_registered) return;
    std::erase(List(), this);
    m_registered = false;
}

Vector3 Light::direction() const { return transform()->forward(); }

const std::vector<Light*>& Light::All() { return List(); }

Light* Light::Main() {
    Light* best = nullptr;
    float bestLum = -1;
    for (Light* l : List()) {
        float lum = (l->color.r * 0.3f + l->color.g * 0.59f + l->color.b * 0.11f) * l->intensity;
        if (lum > bestLum) {
            best = l;
            bestLum = lum;
        }
    }
    return best;
}

} // namespace engine
