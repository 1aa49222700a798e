#pragma once
#include <string>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace drift {

// Copies of scene objects that were built from an object template. The engine instantiates whole
// templates, so a row template or a button template inside a panel is copied by building that
// part of the same template file again. A copy is what the template describes, not the original's
// run-time state, and "@" references inside a copied part are relative to the part.
class TemplateCopies {
public:
    // Records that root is an instance of the whole template at resourcePath.
    static void Remember(engine::GameObject* root, const std::string& resourcePath);
    // A copy of original, named after it plus "(Clone)", placed under parent with the template's
    // local layout. Null, with an error logged, when original comes from no remembered template.
    static engine::GameObject* Instantiate(engine::GameObject* original, engine::Transform* parent = nullptr);
    // Test support.
    static void Clear();
};

} // namespace drift
