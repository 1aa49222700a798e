/*
 * Gives renderers shader objects that are not the engine's own and checks which of them are
 * swapped for the one Shader::Find returns for the same name. ReApplyShaders searches the objects
 * below it, while ReApplyShadersFast goes through a list filled in beforehand. Both do their work
 * by the end of the first frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/app/ReApplyShaders.h"
#include "game/app/ReApplyShadersFast.h"
#include "support/GameFixture.h"

using drift::ReApplyShaders;
using drift::ReApplyShadersFast;
using engine::Shader;

namespace {

// Content built elsewhere carries its own shader objects; only their names mean anything here.
class ReApplyShadersTest : public GameFixture {
protected:
    engine::MeshRenderer* MakeRenderer(const char* name, engine::GameObject* parent, const Shader* shader) {
        auto* go = engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        // A material of its own for each renderer, because a shared one would show a rebind made
        // through one renderer on the others as well.
        if (shader) r->setSharedMaterial(std::make_shared<engine::Material>(shader));
        return r;
    }
    // Has the name of an engine shader but a different address, so comparing pointers tells
    // whether a rebind took place.
    const Shader foreignUnlit{Shader::Desc{"Unlit", "", "", {}}};
    const Shader foreignUnknown{Shader::Desc{"NoSuchShaderHere", "", "", {}}};
};

TEST_F(ReApplyShadersTest, RebindsEveryActiveRendererBelowByShaderName) {
    auto* root = engine::GameObject::Create("Car");
    auto* body = MakeRenderer("Body", root, &foreignUnlit);
    // Sits below Body, not directly below the root, so the search has to go deeper than the first
    // level.
    auto* wheel = MakeRenderer("Wheel", body->gameObject(), &foreignUnlit);
    auto* hidden = MakeRenderer("Hidden", root, &foreignUnlit);
    hidden->gameObject()->SetActive(false);
    auto* odd = MakeRenderer("Odd", root, &foreignUnknown);
    // A renderer without a material has no shader to look up; the search must pass over it.
    MakeRenderer("NoMaterial", root, nullptr);
    root->AddComponent<ReApplyShaders>();
    Frames(1);

    EXPECT_EQ(body->sharedMaterial()->shader(), Shader::Find("Unlit"));
    EXPECT_EQ(wheel->sharedMaterial()->shader(), Shader::Find("Unlit"));
    EXPECT_EQ(hidden->sharedMaterial()->shader(), &foreignUnlit) << "inactive objects are not searched";
    EXPECT_EQ(odd->sharedMaterial()->shader(), &foreignUnknown) << "an unknown name keeps its shader";
}

TEST_F(ReApplyShadersTest, FastFormRebindsOnlyItsListAndSkipsAbsentEntries) {
    auto* root = engine::GameObject::Create("Car");
    auto* listed = MakeRenderer("Listed", root, &foreignUnlit);
    auto* other = MakeRenderer("Other", root, &foreignUnlit);
    auto* gone = MakeRenderer("Gone", root, &foreignUnlit);
    auto* fast = root->AddComponent<ReApplyShadersFast>();
    // One usable entry, a null, one whose object is destroyed on the next line, and one without a
    // material; the last three must be skipped.
    fast->renderers = {listed, nullptr, gone, MakeRenderer("Bare", root, nullptr)};
    engine::World::Get().DestroyImmediate(gone->gameObject());
    Frames(1);

    EXPECT_EQ(listed->sharedMaterial()->shader(), Shader::Find("Unlit"));
    EXPECT_EQ(other->sharedMaterial()->shader(), &foreignUnlit);
}

} // namespace
