/*
 * Checks that an object with DontDestroy outlives a scene load together with its child, while an
 * ordinary object is removed.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/app/DontDestroy.h"
#include "support/GameFixture.h"

namespace {

class DontDestroyTest : public GameFixture {};

TEST_F(DontDestroyTest, ItsObjectSurvivesSceneLoads) {
    engine::SceneManager::RegisterScene("Plain", [] {});
    auto* keep = engine::GameObject::Create("Keep");
    engine::GameObject::Create("Child", keep->transform());
    keep->AddComponent<drift::DontDestroy>();
    // Refs are used because a raw pointer to the removed object could not be tested after the
    // load.
    engine::Ref<engine::GameObject> kept = keep, other = engine::GameObject::Create("Other");
    engine::SceneManager::LoadScene("Plain");
    Frames(2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(kept->transform()->childCount(), 1);
    EXPECT_FALSE(other);
}

} // namespace
