/*
 * Checks that a BattleManager gets its dependencies on creation and that the injector answers with
 * the living one after the first is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/app/BattleManager.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "support/GameFixture.h"

using drift::BattleManager;
using drift::DI::DependencyInjector;

namespace {

class BattleManagerTest : public GameFixture {};

TEST_F(BattleManagerTest, InjectedWhenCreatedAndForgottenByTheInjectorWhenDestroyed) {
    // The GDManager has to exist before the BattleManager, whose fields are filled while
    // AddComponent runs.
    auto* gd = engine::GameObject::Create("Managers")->AddComponent<drift::GDManager>();
    auto* first = engine::GameObject::Create("Battle")->AddComponent<BattleManager>();
    EXPECT_EQ(first->gdManager.get(), gd) << "filled in Awake, before any frame";
    EXPECT_TRUE(first->dbManager);
    EXPECT_EQ(DependencyInjector::Resolve<BattleManager>(), first);

    // Destroy is deferred, so the frame below is needed before the old manager is really gone and
    // the second one can be tested.
    engine::Destroy(first->gameObject());
    Frames(1);
    // Without its own entry removed, the injector would keep answering with the dead manager.
    auto* second = engine::GameObject::Create("Battle")->AddComponent<BattleManager>();
    EXPECT_EQ(DependencyInjector::Resolve<BattleManager>(), second);
    EXPECT_EQ(second->dbManager.get(), DependencyInjector::Resolve<drift::DB>()) << "services stay shared";
}

} // namespace
