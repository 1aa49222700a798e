// Trigger notifications: the step they arrive on, who receives them, and what destroying or
// deactivating an object inside a trigger does.
#include "PhysicsFixture.h"

#include <gmock/gmock.h>

namespace physicstest {
namespace {

using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A unit box slides along x from -3.05 by 0.1 per step through a unit box at the origin: the two
// overlap from step 21 (x = -0.95) to step 40 (x = 0.95), so the enter belongs to step 21 and the
// exit to step 41 (x = 1.05).
struct PassCase {
    const char* name;
    bool moverIsTrigger;
    bool targetIsTrigger;
    bool targetKinematic; // the target has a kinematic Rigidbody instead of none
    bool moverOnChild;    // the mover's collider sits on a child of its body
    bool useMovePosition;
};
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};
class TriggerTest : public PhysicsTest {};

TEST_P(TriggerPass, EnterAndExitArriveOnTheStepTheyHappen) {
    const PassCase& c = GetParam();
    auto* target = Make("target", {0, 0, 0});
    Box(target, Vector3::one(), c.targetIsTrigger);
    if (c.targetKinematic) Body(target, true);
    Log(target, "target");

    Vector3 start{-3.05f, 0, 0};
    auto* mover = Make("mover", start);
    Body(mover, true);
    mover->AddComponent<Mover>(start, Vector3{0.1f, 0, 0}, c.useMovePosition);
    auto* hull = c.moverOnChild ? Make("hull", start, mover->transform()) : mover;
    Box(hull, Vector3::one(), c.moverIsTrigger);
    Log(hull, "hull");
    if (c.moverOnChild) Log(mover, "mover");

    Steps(50);

    if (c.moverOnChild) {
        EXPECT_THAT(journal, UnorderedElementsAre("target:enter:hull@21", "hull:enter:target@21",
                                                  "mover:enter:target@21", "target:exit:hull@41",
                                                  "hull:exit:target@41", "mover:exit:target@41"));
    } else {
        EXPECT_THAT(journal, UnorderedElementsAre("target:enter:mover@21", "hull:enter:target@21",
                                                  "target:exit:mover@41", "hull:exit:target@41"));
    }
    EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPass,
    ::testing::Values(PassCase{"KinematicIntoStaticTrigger", false, true, false, false, false},
                      PassCase{"KinematicTriggerOverStaticSolid", true, false, false, false, false},
                      PassCase{"KinematicIntoKinematicTrigger", false, true, true, false, false},
                      PassCase{"KinematicTriggerThroughKinematicTrigger", true, true, true, false, false},
                      PassCase{"CompoundChildIntoStaticTrigger", false, true, false, true, false},
                      PassCase{"CompoundChildTriggerOverStaticSolid", true, false, false, true, false},
                      PassCase{"MovePositionIntoStaticTrigger", false, true, false, false, true}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, RoadSurfacesMeetOnlyBodiesThePhysicsMoves) {
    auto* road = Make("road", {0, 0, 0});
    road->setLayer(engine::Layers::Road);
    Box(road, {10, 1, 10});
    Log(road, "road");
    auto* prop = Make("prop", {0, 0.6f, 0}); // a pickup resting on the road, beside a wall
    Body(prop, true);
    Box(prop, Vector3::one(), true);
    Log(prop, "prop");
    auto* wall = Make("wall", {0.5f, 0.6f, 0});
    Box(wall);
    Log(wall, "wall");
    Steps(3);
    EXPECT_THAT(journal, UnorderedElementsAre("prop:enter:wall@1", "wall:enter:prop@1"));
    EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 1);
}

// Resting kinematic bodies sleep with their triggers; what they report must not change for it.
TEST_F(TriggerTest, RestingKinematicTriggersKeepTheirOverlapsAndWakeForChanges) {
    auto prop = [&](const char* name, Vector3 at) {
        auto* go = Make(name, at);
        Body(go, true);
        Box(go, Vector3::one(), true);
        Log(go, name);
        return go;
    };
    prop("a", {0, 0, 0});
    auto* b = prop("b", {0.8f, 0, 0}); // a wall of cubes: neighbours overlap
    Steps(20);
    EXPECT_THAT(journal, UnorderedElementsAre("a:enter:b@1", "b:enter:a@1"));
    journal.clear();

    auto* wall = Make("wall", {-0.5f, 0, 0}); // a static solid appears inside a resting one
    Box(wall);
    Steps(5);
    EXPECT_THAT(journal, ElementsAre("a:enter:wall@21"));
    journal.clear();
    auto* zone = Make("zone", {-0.4f, 0, 0}); // and a static trigger: both sides rest
    Box(zone, Vector3::one(), true);
    Log(zone, "zone");
    Steps(5);
    EXPECT_THAT(journal, UnorderedElementsAre("a:enter:zone@26", "zone:enter:a@26"));
    journal.clear();
    engine::Destroy(zone);
    Steps(5);

    b->transform()->setPosition({3, 0, 0});
    Steps(5);
    EXPECT_THAT(journal, UnorderedElementsAre("a:exit:b@36", "b:exit:a@36"));
    journal.clear();

    // A trigger on a child moves on its resting body, into the other prop and the wall.
    auto* hull = Make("hull", {3, 0, 0}, b->transform());
    Box(hull, Vector3::one(), true);
    Steps(10);
    EXPECT_THAT(journal, IsEmpty());
    hull->transform()->setPosition({0.3f, 0, 0});
    Steps(3);
    EXPECT_THAT(journal, UnorderedElementsAre("a:enter:hull@51", "b:enter:a@51", "b:enter:wall@51"));
    EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 3); // a-wall, hull-a, hull-wall
}

TEST_F(TriggerTest, StaticSolidsAndStaticTriggersNeverReport) {
    auto* a = Make("a", {0, 0, 0});
    Box(a, Vector3::one(), true);
    Log(a, "a");
    auto* b = Make("b", {0.2f, 0, 0});
    Box(b);
    Log(b, "b");
    Steps(3);
    EXPECT_THAT(journal, IsEmpty());
}

// An object inside a trigger, then: destroyed (deferred or at once), or the trigger destroyed.
struct DestroyCase {
    const char* name;
    bool destroyTrigger;
    bool immediate;
};
void PrintTo(const DestroyCase& c, std::ostream* os) {
    *os << c.name;
}

class DestroyInside : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyInside, ReportsNothingFurtherAndLeavesNoPair) {
    const DestroyCase& c = GetParam();
    auto* trigger = Make("trigger", {0, 0, 0});
    Box(trigger, Vector3{2, 2, 2}, true);
    Log(trigger, "trigger");
    auto* car = Make("car", {0, 0, 0});
    Body(car, true);
    Box(car);
    Log(car, "car");
    Steps(2);
    ASSERT_THAT(journal, UnorderedElementsAre("trigger:enter:car@1", "car:enter:trigger@1"));
    journal.clear();

    engine::GameObject* victim = c.destroyTrigger ? trigger : car;
    if (c.immediate) {
        engine::World::Get().DestroyImmediate(victim);
        EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 0); // gone with it, before any step
    } else {
        engine::World::Get().Destroy(victim);
    }
    Steps(5);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 0);

    // A new object in the same place is a new pair: it gets its own enter.
    auto* again = Make("again", {0, 0, 0});
    Body(again, true);
    Box(again, c.destroyTrigger ? Vector3{2, 2, 2} : Vector3::one(), c.destroyTrigger);
    Log(again, "again");
    Steps(1);
    std::string survivor = c.destroyTrigger ? "car" : "trigger";
    EXPECT_THAT(journal, UnorderedElementsAre("again:enter:" + survivor + "@8", survivor + ":enter:again@8"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyInside,
                         ::testing::Values(DestroyCase{"ObjectDeferred", false, false},
                                           DestroyCase{"ObjectImmediately", false, true},
                                           DestroyCase{"TriggerDeferred", true, false}),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) {
                             return std::string(info.param.name);
                         });

// Destroyed and moved out of the trigger in the same fixed update: the step that sees it leave runs
// before the end of the frame removes it, and must stay quiet.
class LeaveWhenDestroyed : public engine::Component {
public:
    void FixedUpdate() override {
        if (++count != 3) return;
        engine::World::Get().Destroy(gameObject());
        transform()->setPosition({50, 0, 0});
    }
    int count = 0;
};

TEST_F(TriggerTest, LeavingInTheStepItIsDestroyedSaysNothing) {
    auto* trigger = Make("trigger", {0, 0, 0});
    Box(trigger, Vector3{2, 2, 2}, true);
    Log(trigger, "trigger");
    auto* car = Make("car", {0, 0, 0});
    Body(car, true);
    Box(car);
    Log(car, "car");
    car->AddComponent<LeaveWhenDestroyed>();
    Steps(6);
    EXPECT_THAT(journal, UnorderedElementsAre("trigger:enter:car@1", "car:enter:trigger@1"));
}

// The car removes what it hits (an obstacle with nothing to react): the obstacle, told second,
// hears nothing of a contact it no longer takes part in.
class DestroyWhatEnters : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider* other) override {
        engine::World::Get().Destroy(other->gameObject());
    }
};

TEST_F(TriggerTest, ObjectDestroyedByTheOtherSidesHandlerIsNotTold) {
    auto* car = Make("car", {0, 0, 0}); // made first, so told first
    Body(car, true);
    Box(car);
    car->AddComponent<DestroyWhatEnters>();
    auto* obstacle = Make("obstacle", {0, 0, 0});
    Box(obstacle, Vector3::one(), true);
    Log(obstacle, "obstacle");
    Steps(3);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(engine::World::Get().Find("obstacle"), nullptr);
}

// A pickup destroys itself from its own enter handler, as a collected gem does.
class SelfDestroyOnEnter : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider*) override { engine::World::Get().DestroyImmediate(gameObject()); }
};

TEST_F(TriggerTest, HandlerDestroyingTheObjectAtOnceStopsTheRestOfThatNotification) {
    auto* gem = Make("gem", {0, 0, 0});
    Box(gem, Vector3::one(), true);
    gem->AddComponent<SelfDestroyOnEnter>();
    auto* car = Make("car", {0, 0, 0});
    Body(car, true);
    Box(car);
    Log(car, "car");
    Steps(3);
    // The car may or may not hear of the gem first (pair order), but never after it is gone.
    for (auto& line : journal)
        EXPECT_EQ(line, "car:enter:gem@1");
    EXPECT_EQ(engine::World::Get().Find("gem"), nullptr);
    EXPECT_EQ(engine::PhysicsSystem::Get().trackedPairCount(), 0);
}

TEST_F(TriggerTest, DeactivatingLeavesTheWorldQuietlyAndReactivatingEntersAgain) {
    auto* trigger = Make("trigger", {0, 0, 0});
    Box(trigger, Vector3{2, 2, 2}, true);
    Log(trigger, "trigger");
    auto* car = Make("car", {0, 0, 0});
    Body(car, true);
    Box(car);
    Steps(2);
    journal.clear();

    car->SetActive(false);
    Steps(3);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_FALSE(engine::Physics::Raycast({0, 5, 0}, Vector3::down(), 10, engine::Physics::AllLayers));

    car->SetActive(true);
    Steps(1);
    EXPECT_THAT(journal, ElementsAre("trigger:enter:car@6"));
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, Vector3::down(), 10, engine::Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject(), car);
}

// A disabled component hears nothing; its enabled neighbours on the same object do.
TEST_F(TriggerTest, OnlyEnabledComponentsAreTold) {
    auto* trigger = Make("trigger", {0, 0, 0});
    Box(trigger, Vector3::one(), true);
    Log(trigger, "first");
    Log(trigger, "off")->setEnabled(false);
    Log(trigger, "second");
    auto* car = Make("car", {0, 0, 0});
    Body(car, true);
    Box(car);
    Steps(1);
    EXPECT_THAT(journal, UnorderedElementsAre("first:enter:car@1", "second:enter:car@1"));
}

TEST_F(TriggerTest, LayerMatrixSilencesPlayerNonCollideAgainstPlayer) {
    auto* volume = Make("volume", {0, 0, 0});
    volume->setLayer(engine::Layers::PlayerNonCollide);
    Box(volume, Vector3{2, 2, 2}, true);
    Log(volume, "volume");
    auto* car = Make("car", {0, 0, 0});
    car->setLayer(engine::Layers::Player);
    Body(car, true);
    Box(car);
    Steps(3);
    EXPECT_THAT(journal, IsEmpty());

    // Changing a layer at run time is honoured from the next step.
    volume->setLayer(engine::Layers::Default);
    Steps(1);
    EXPECT_THAT(journal, ElementsAre("volume:enter:car@4"));
    journal.clear();
    volume->setLayer(engine::Layers::PlayerNonCollide);
    Steps(1);
    EXPECT_THAT(journal, ElementsAre("volume:exit:car@5"));
}

} // namespace
} // namespace physicstest
