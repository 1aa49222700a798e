/*
 * Drives a box in and out of a camera's view and checks when DestroyOnInvisible removes it. The
 * fixture adds the render system to the application, so running frames updates the visibility the
 * component reacts to. MakeDebris builds a parent with a box below it, and destroyRoot decides
 * whether the parent goes too. The tests hold objects through engine::Ref, which turns false once
 * its object is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/app/DestroyOnInvisible.h"
#include "support/GameFixture.h"

using drift::DestroyOnInvisible;
using engine::Vector3;

namespace {

// Visibility comes from the render system's camera tests, which run without a GPU too.
class DestroyOnInvisibleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The render system is a singleton that outlives the test, so it is reset here and again
        // in TearDown to keep one test's state out of the next.
        engine::RenderSystem::Get().Reset();
        engine::Input::SetScreenSize(100, 100);
        engine::Application::Get().AddSystem(&engine::RenderSystem::Get());
        auto* cam = engine::GameObject::Create("Camera");
        // The camera is left at the origin looking along +z, so a box at z = 10 is in view and one
        // at z = -10 is behind it.
        cam->AddComponent<engine::Camera>()->fieldOfView = 90;
    }
    void TearDown() override {
        engine::RenderSystem::Get().Reset();
        GameFixture::TearDown();
    }
    // A box under a parent object; the box carries the component.
    DestroyOnInvisible* MakeDebris(Vector3 pos, bool destroyRoot) {
        auto* root = engine::GameObject::Create("Debris");
        auto* box = engine::GameObject::Create("Box", root->transform());
        box->transform()->setPosition(pos);
        auto* r = box->AddComponent<engine::MeshRenderer>();
        r->setMesh(std::make_shared<engine::Mesh>(engine::MeshBuilder::Box({1, 1, 1})));
        r->setSharedMaterial(engine::Material::Create("Standard"));
        auto* d = box->AddComponent<DestroyOnInvisible>();
        d->destroyRoot = destroyRoot;
        return d;
    }
};

TEST_F(DestroyOnInvisibleTest, SeenThenLeavingTheViewDestroysOnThatFrame) {
    for (bool destroyRoot : {false, true}) {
        DestroyOnInvisible* d = MakeDebris({0, 0, 10}, destroyRoot);
        engine::Ref<engine::GameObject> box = d->gameObject();
        engine::Ref<engine::GameObject> root = box->transform()->parent()->gameObject();
        // The box must have been seen before it is moved, since leaving the view counts just for
        // something that was visible.
        Frames(2);
        ASSERT_TRUE(d->visible);
        ASSERT_TRUE(box);

        box->transform()->setPosition({0, 0, -10}); // behind the camera
        Frames(1);
        EXPECT_FALSE(box) << "destroyRoot " << destroyRoot;
        EXPECT_EQ(bool(root), !destroyRoot) << "destroyRoot " << destroyRoot;
        // With destroyRoot false the empty parent is still there, so it is removed before the next
        // round.
        if (root) engine::Destroy(root.get());
        Frames(1);
    }
}

TEST_F(DestroyOnInvisibleTest, NeverSeenIsNeverDestroyed) {
    DestroyOnInvisible* d = MakeDebris({0, 0, -10}, true);
    engine::Ref<engine::GameObject> box = d->gameObject();
    Frames(3);
    EXPECT_TRUE(box);
    EXPECT_FALSE(d->visible);

    // Turned off while unseen: the renderer's leave notice must not count either.
    d->gameObject()->GetComponent<engine::MeshRenderer>()->setEnabled(false);
    // Had the notice counted, the box would be destroyed within these frames, and its parent with
    // it, as destroyRoot is true.
    Frames(2);
    EXPECT_TRUE(box);
}

} // namespace
