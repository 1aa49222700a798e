#pragma once

namespace engine {

class GameObject;
class Transform;

// A deep copy of a live object: the object and its children with their names, tags, layers, active
// flags and local placements, and every registered component with its fields' current values.
// References that point into the copied tree point to the copy's own objects and components; those
// pointing outside stay. Fields without a copier (read by hand, such as event bindings) get what the
// component's template said, resolved as in the original instance and mapped into the copy.
// Components of unregistered types are left out (and logged). The copy is named after the original
// plus "(Clone)" and placed under parent with the original's local placement; it wakes like any new
// object.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

} // namespace engine
