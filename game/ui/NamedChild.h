#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace drift {

// List rows and swatches find their own widgets by child name when the template leaves a reference
// unset, so a row template only has to name its parts.
inline engine::GameObject* NamedChildObject(engine::Component* owner, std::string_view path) {
    engine::Transform* t = owner->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T> T* NamedChild(engine::Component* owner, std::string_view path) {
    engine::GameObject* go = NamedChildObject(owner, path);
    return go ? go->GetComponent<T>() : nullptr;
}

// Fills an unset reference from the child of that name.
template <class T, class R> void FillFromChild(engine::Component* owner, R& ref, std::string_view path) {
    if (!ref) ref = NamedChild<T>(owner, path);
}

} // namespace drift
