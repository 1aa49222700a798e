/*
 * Keeps running totals of trigger enters and exits and recolours the object's material after each
 * event.
 */
#include "engine/sandbox/TriggerCounter.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void TriggerCounter::Start() { ShowState(); }

void TriggerCounter::OnTriggerEnter(Collider*) {
    ++m_enters;
    ShowState();
}

void TriggerCounter::OnTriggerExit(Collider*) {
    ++m_exits;
    ShowState();
}

// Equal totals give the idle colour, so two enters and one exit still show occupied.
void TriggerCounter::ShowState() {
    if (auto* r = gameObject()->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->setColor(insideCount() > 0 ? occupiedColor : idleColor);
}

} // namespace engine
