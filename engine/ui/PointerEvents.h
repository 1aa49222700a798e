#pragma once
// The pointer events the UI system sends. A component receives an event by implementing the
// handler interface; the event goes to the nearest object (the raycast target or an ancestor)
// that has an enabled handler for it, and to every such handler on that object.
#include "engine/math/Vector2.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position;      // pixels, origin bottom-left
    Vector2 delta;         // movement since the previous frame
    Vector2 pressPosition; // where the press began
    GameObject* hit = nullptr;          // raycast target under the pointer now
    GameObject* pressTarget = nullptr;  // object that received the press
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

// Sent to the object that received the press when it ends, or when a drag elsewhere takes it over.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// Press and release on the same object with no drag taken over by another object in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Dragging starts once the pointer moved past the drag threshold while held.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEventData&) {} // at the press
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace engine
