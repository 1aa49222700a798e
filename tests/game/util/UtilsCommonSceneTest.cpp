/*
 * Exercises UtilsCommon's scene helpers on small object trees built afresh in the tests, looking
 * at both the objects and the log. Bad input is expected to end in a null result or a logged
 * message, never in an exception that reaches the caller. LogCapture collects messages while it is
 * in scope, so it is created before the calls whose messages matter.
 */
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "game/util/UtilsCommon.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::UtilsCommon;

namespace {

class UtilsCommonSceneTest : public GameFixture {};

TEST_F(UtilsCommonSceneTest, SafeCallSwallowsAndLogs) {
    LogCapture log;
    UtilsCommon::SafeCall(engine::Action{});
    UtilsCommon::SafeCall(engine::Action([] { throw std::runtime_error("listener broke"); }));
    int got = 0;
    UtilsCommon::SafeCall(engine::Delegate<void(int)>([&](int v) { got = v; }), 5);
    EXPECT_EQ(got, 5);
    // Exactly one entry: the empty action and the delegate that succeeded must both stay silent,
    // so only the throwing one is logged.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "std::runtime_error: listener broke");
}

TEST_F(UtilsCommonSceneTest, FindChildSkipsInactiveAndTheObjectItself) {
    auto* root = engine::GameObject::Create("Wheel");
    auto* a = engine::GameObject::Create("A", root->transform());
    auto* hidden = engine::GameObject::Create("Wheel", a->transform());
    hidden->SetActive(false);
    // The third "Wheel" is the only valid match, as the first is the searched root and the second
    // is inactive.
    auto* deep = engine::GameObject::Create("Wheel", engine::GameObject::Create("B", root->transform())->transform());
    EXPECT_EQ(UtilsCommon::FindChild(root, "Wheel"), deep);
    EXPECT_EQ(UtilsCommon::FindChild(root, "C"), nullptr);
    EXPECT_EQ(UtilsCommon::FindChild(nullptr, "A"), nullptr);
}

TEST_F(UtilsCommonSceneTest, DestroyChildsAndSetLayer) {
    auto* root = engine::GameObject::Create("Root");
    auto* a = engine::GameObject::Create("A", root->transform());
    auto* off = engine::GameObject::Create("Off", root->transform());
    off->SetActive(false);
    UtilsCommon::SetLayerForGO(root, engine::Layers::Road, false);
    EXPECT_EQ(a->layer(), engine::Layers::Road);
    // With false as the last argument the inactive child is skipped and keeps its layer.
    EXPECT_EQ(off->layer(), engine::Layers::Default);
    UtilsCommon::SetLayerForGO(root, engine::Layers::Road, true);
    EXPECT_EQ(off->layer(), engine::Layers::Road);
    LogCapture log;
    UtilsCommon::SetLayerForGO(nullptr, 0, true);
    EXPECT_TRUE(log.Contains("gameObject == null!"));

    UtilsCommon::DestroyChilds(root);
    // The children are counted after a frame has run, so their removal need not be immediate.
    Frames(1);
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_TRUE(root->isAlive());
}

TEST_F(UtilsCommonSceneTest, LoadAndSpawnGOPrefabErrors) {
    LogCapture log;
    EXPECT_EQ(UtilsCommon::LoadAndSpawnGOPrefab("", {}, {}), nullptr);
    EXPECT_TRUE(log.Contains("prefabName == null!"));
    EXPECT_EQ(UtilsCommon::LoadAndSpawnGOPrefab("ResAB/NoSuchTemplate", {}, {}), nullptr);
    EXPECT_TRUE(log.Contains("Loaded prefab is null!"));
}

} // namespace
