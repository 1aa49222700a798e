/*
 * Writes two small templates to a temporary folder, points the resource root at it and checks what
 * GOSpawner creates from them. MakeSpawner places a spawner below a moved parent, and the first
 * frame then does the spawning. Copies are not parented to the spawner, so the tests find them
 * among the world's root objects, next to one "Piece" per spawner.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/app/GOSpawner.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;
using drift::GOSpawner;
using engine::Vector3;

namespace {

class GOSpawnerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test processes that run at the same time from writing to or
        // deleting each other's folder.
        root = fs::temp_directory_path() / ("drift-spawner-" + std::to_string(::getpid()));
        fs::create_directories(root / "ResAB/Props");
        std::ofstream(root / "ResAB/Props/Tree.prefab.json")
            << R"({"name": "Tree", "transform": {"position": [5, 5, 5], "rotation": [0, 30, 0]}})";
        std::ofstream(root / "ResAB/Props/Rock.prefab.json") << R"({"name": "Rock", "transform": {"rotation": [10, 0, 0]}})";
        engine::Resources::SetRoot(root);
        // Without this, a template cached under the previous root could be returned in place of
        // the files just written.
        engine::Resources::ClearCache();
    }
    void TearDown() override {
        // The cache and the root are global, so both are put back before the folder they refer to
        // is deleted.
        engine::Resources::ClearCache();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        fs::remove_all(root);
        GameFixture::TearDown();
    }
    GOSpawner* MakeSpawner(std::vector<engine::TemplateRef> list, bool randomYAngle) {
        auto* parent = engine::GameObject::Create("Piece");
        parent->transform()->setPosition({100, 0, 0});
        auto* go = engine::GameObject::Create("Spawner", parent->transform());
        go->transform()->setLocalPosition({1, 2, 3});
        // The parent is not rotated, so the spawner stands at (100,0,0) + (1,2,3) = (101,2,3). Its
        // quarter turn is there to show that copies do not take over the spawner's rotation.
        go->transform()->setLocalEulerAngles({0, 90, 0});
        auto* s = go->AddComponent<GOSpawner>();
        s->gosToSpawn = std::move(list);
        s->randomYAngle = randomYAngle;
        return s;
    }
    static size_t CountNamed(const std::string& name) {
        size_t n = 0;
        for (auto* go : engine::World::Get().RootObjects()) n += go->name() == name;
        return n;
    }
    fs::path root;
};

TEST_F(GOSpawnerTest, SpawnsEachTemplateInOrderAtItsPositionKeepingTheTemplatesRotation) {
    // The empty entry in the middle must be skipped without ending the list, so Rock still follows
    // Tree.
    MakeSpawner({engine::TemplateRef("ResAB/Props/Tree"), engine::TemplateRef(), engine::TemplateRef("ResAB/Props/Rock")},
                false);
    Frames(1);
    auto roots = engine::World::Get().RootObjects();
    ASSERT_EQ(roots.size(), 3u) << "the piece and two unparented copies";
    engine::GameObject* tree = roots[1];
    engine::GameObject* rock = roots[2];
    EXPECT_EQ(tree->name(), "Tree(Clone)");
    EXPECT_EQ(rock->name(), "Rock(Clone)");
    // Tree's own position of (5,5,5) is replaced by the spawner's, not added to it.
    for (auto* go : {tree, rock}) EXPECT_LT((go->transform()->position() - Vector3{101, 2, 3}).magnitude(), 1e-4f);
    EXPECT_LT(engine::Quaternion::Angle(tree->transform()->rotation(), engine::Quaternion::Euler({0, 30, 0})), 0.01f);
    EXPECT_LT(engine::Quaternion::Angle(rock->transform()->rotation(), engine::Quaternion::Euler({10, 0, 0})), 0.01f);
}

TEST_F(GOSpawnerTest, RandomYAngleTurnsAboutTheWorldUpAxisOnly) {
    // A fixed seed gives the same angles on each run, so the spread check below cannot fail by
    // chance.
    engine::Random::Seed(3);
    for (int i = 0; i < 8; ++i) MakeSpawner({engine::TemplateRef("ResAB/Props/Rock")}, true);
    Frames(1);
    float minYaw = 360, maxYaw = 0;
    for (auto* go : engine::World::Get().RootObjects()) {
        if (go->name() != "Rock(Clone)") continue;
        engine::Quaternion q = go->transform()->rotation();
        // The template's tilt is kept: the local up axis leans 10 degrees from world up.
        EXPECT_NEAR(Vector3::Angle(q * Vector3::up(), Vector3::up()), 10.f, 0.05f);
        Vector3 f = q * Vector3::forward();
        float yaw = std::atan2(f.x, f.z) * 57.29578f;
        // atan2 gives -180 to 180 degrees, so negative angles are moved up by a full turn: -90
        // becomes 270. That matches the 0 to 360 range the minimum and maximum start from.
        if (yaw < 0) yaw += 360;
        minYaw = std::min(minYaw, yaw);
        maxYaw = std::max(maxYaw, yaw);
    }
    EXPECT_EQ(CountNamed("Rock(Clone)"), 8u);
    EXPECT_GT(maxYaw - minYaw, 45.f) << "the angles are spread";
}

TEST_F(GOSpawnerTest, AnEmptyListOrOnlyEmptyOrMissingEntriesCreateNothing) {
    MakeSpawner({}, true);
    MakeSpawner({engine::TemplateRef(), engine::TemplateRef()}, false);
    MakeSpawner({engine::TemplateRef("ResAB/Props/NoSuchProp")}, false);
    Frames(1);
    // Each spawner is a child of its own piece and so is no root itself; a fourth root would be a
    // spawned copy.
    EXPECT_EQ(engine::World::Get().RootObjects().size(), 3u) << "only the three pieces";
}

} // namespace
