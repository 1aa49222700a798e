#pragma once
// For files that register component types (brings the full JSON header with ComponentRegistry.h).
#include <memory>

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// A mesh description from a template: {"shape": "box" | "cylinder" | "cone" | "octahedron" |
// "plane" | "sphere" | "strip" | "group", ...} with optional "position", "rotation", "scale",
// "color" and "paint" (car paint mask) on every shape. Built once, when the template compiles.
std::shared_ptr<Mesh> CompileMesh(const json& value, const CompileContext& context);

// A material from a template: "Name" (the shared material of that name), or an object
// {"shader": "Standard", "color": ..., "_MaskedColor": ..., "_Glossiness": 0.5, "renderQueue": n,
// "name": ..., "shared": "Name"}. With "shared", the named material is made from the object the
// first time and reused as it is afterwards.
std::shared_ptr<Material> CompileMaterial(const json& value, const CompileContext& context);

// Lets components have material fields (a terrain material, a sky material).
template <> struct FieldTraits<std::shared_ptr<Material>> {
    static FieldSetter<std::shared_ptr<Material>> Compile(const json& v, const CompileContext& c) {
        if (v.is_null()) return ConstantSetter(std::shared_ptr<Material>{});
        return ConstantSetter(CompileMaterial(v, c));
    }
};

} // namespace engine
