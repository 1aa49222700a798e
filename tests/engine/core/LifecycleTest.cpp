// The order of the component hooks, pinned with a component that writes them to a journal.
#include "CoreFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using coretest::Journal;
using coretest::Recorder;
using engine::GameObject;
using engine::Ref;

class LifecycleTest : public coretest::CoreTest {};

// The journal without the per-frame hooks, for tests about the state hooks.
Journal Hooks(const Journal& j) {
    Journal out;
    // The search for "Update" also matches FixedUpdate and LateUpdate, so all three frame hooks
    // go. A recorder id containing that word would lose its other entries too.
    for (auto& e : j)
        if (e.find("Update") == std::string::npos) out.push_back(e);
    return out;
}

int Count(const Journal& j, const std::string& entry) {
    return int(std::count(j.begin(), j.end(), entry));
}

TEST_F(LifecycleTest, NewComponentWakesAtOnceAndStartsAfterTheFixedStepsOfItsFirstFrame) {
    Journal& j = journal;
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the frame.
    Make("Probe")->AddComponent<Recorder>("p", &j);
    Frame(); // 1/60 s: not yet a whole fixed step
    EXPECT_EQ(j, (Journal{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));

    j.clear();
    Make("A")->AddComponent<Recorder>("a", &j);
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));

    j.clear();
    Frame(); // 2/60 s: one fixed step, which "a" does not get before its Start
    EXPECT_EQ(j,
              (Journal{"p.FixedUpdate", "a.Start", "p.Update", "a.Update", "p.LateUpdate", "a.LateUpdate"}));

    j.clear();
    // Both now get the fixed step. The lists also show that a pass visits all components before
    // the next pass begins: each Update comes before the first LateUpdate. They depend on the
    // length of the fixed step, so changing it changes what is expected here.
    Frame();
    EXPECT_EQ(j, (Journal{"p.FixedUpdate", "a.FixedUpdate", "p.Update", "a.Update", "p.LateUpdate",
                          "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtFrameEndAndOnlyThenHandlesTurnNull) {
    Journal& j = journal;
    GameObject* victim = Make("Victim");
    // The child is there to show that destroying a parent takes its children along. These
    // recorders leave out frame hooks, so the journal holds state hooks and the notes made by the
    // test.
    Make("VictimChild", victim->transform())->AddComponent<Recorder>("c", &j, false);
    Recorder* v = victim->AddComponent<Recorder>("v", &j, false);
    Recorder* killer = Make("Killer")->AddComponent<Recorder>("k", &j, false);
    Ref<GameObject> victimRef(victim);
    Ref<Recorder> vRef(v);
    Ref<GameObject> childRef(victim->transform()->GetChild(0)->gameObject());
    Frame();
    j.clear();

    int updates = 0;
    std::vector<bool> aliveDuringFrame;
    killer->onUpdate = [&](Recorder&) {
        // onUpdate runs in every frame. Without this guard the later frames would hand Destroy a
        // pointer to an object that is already gone.
        if (updates++ > 0) return;
        engine::Destroy(victim);
        engine::Destroy(victim); // twice is harmless
        aliveDuringFrame.push_back(victimRef && vRef && childRef);
    };
    killer->onLateUpdate = [&](Recorder& k) {
        // Together with the sample taken in Update, this shows the handles still valid in both
        // passes after Destroy was called.
        aliveDuringFrame.push_back(victimRef && vRef && childRef);
        // Marks the last pass in the journal. Whatever follows the mark was written after this
        // LateUpdate action.
        k.Note("late");
    };
    Frame();

    EXPECT_EQ(aliveDuringFrame, (std::vector<bool>{true, true}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(vRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine::World::Get().ObjectCount(), 1u);
    // The destroy hooks come after the frame's last pass, each pair once, OnDisable first.
    auto late = std::find(j.begin(), j.end(), "k.late");
    ASSERT_NE(late, j.end());
    Journal tail(late + 1, j.end());
    // Sorted because the order between child and parent is left open. The order inside each pair
    // is checked below on the unsorted journal.
    std::sort(tail.begin(), tail.end());
    EXPECT_EQ(tail, (Journal{"c.OnDestroy", "c.OnDisable", "v.OnDestroy", "v.OnDisable"}));
    for (std::string id : {"c", "v"}) {
        auto disabled = std::find(j.begin(), j.end(), id + ".OnDisable");
        auto destroyed = std::find(j.begin(), j.end(), id + ".OnDestroy");
        EXPECT_LT(disabled, destroyed) << id;
    }

    // Otherwise the action would go on writing "k.late", which Hooks does not filter out, and the
    // last check would fail.
    killer->onLateUpdate = nullptr;
    j.clear();
    Frame(2);
    EXPECT_EQ(Hooks(j), Journal{});
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    GameObject* go = Make("Spark");
    Ref<GameObject> ref(go);
    engine::Destroy(go, 0.1f);
    Frame(5); // 0.083 s
    EXPECT_TRUE(ref);
    // Two frames at once, because after the sixth the clock stands at about 0.1 s, where rounding
    // would decide the result.
    Frame(2); // 0.117 s
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DeactivationDisablesAndReactivationOnlyReenables) {
    Journal& j = journal;
    GameObject* go = Make("A");
    go->AddComponent<Recorder>("a", &j);
    Frame();
    j.clear();

    // The hook runs inside SetActive itself, so the journal is checked without a frame in between.
    go->SetActive(false);
    EXPECT_EQ(j, Journal{"a.OnDisable"});
    EXPECT_FALSE(go->activeInHierarchy());
    j.clear();
    Frame(3);
    EXPECT_EQ(j, Journal{}) << "an inactive object gets no frame hooks";

    go->SetActive(false); // no change, no hook
    go->SetActive(true);
    EXPECT_EQ(j, Journal{"a.OnEnable"});
    j.clear();
    Frame();
    EXPECT_EQ(Hooks(j), Journal{}) << "no second Awake or Start";
    EXPECT_EQ(Count(j, "a.Update"), 1);

    // Moving under an inactive parent counts as deactivation, and back out as activation.
    GameObject* hidden = Make("Hidden");
    hidden->SetActive(false);
    j.clear();
    // No frame is run here either: changing the parent calls the hooks before SetParent returns.
    // The object's own flag stays on throughout, so leaving the hidden parent is enough to enable
    // it again.
    go->transform()->SetParent(hidden->transform());
    EXPECT_EQ(j, Journal{"a.OnDisable"});
    go->transform()->SetParent(nullptr);
    EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryAncestorThroughChanges) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    GameObject* c = Make("C");
    GameObject* d = Make("D");
    b->transform()->SetParent(a->transform());
    c->transform()->SetParent(b->transform());
    d->transform()->SetParent(b->transform());
    d->SetActive(false);
    // Reads the four objects again on each call, in the order a, b, c, d. The tree starts as a
    // over b, with c and d both under b.
    auto states = [&] {
        return std::vector<bool>{a->activeInHierarchy(), b->activeInHierarchy(), c->activeInHierarchy(),
                                 d->activeInHierarchy()};
    };
    using V = std::vector<bool>;
    EXPECT_EQ(states(), (V{true, true, true, false}));
    a->SetActive(false);
    EXPECT_EQ(states(), (V{false, false, false, false}));
    d->SetActive(true); // its own flag changes, the parent still hides it
    EXPECT_EQ(states(), (V{false, false, false, false}));
    a->SetActive(true);
    EXPECT_EQ(states(), (V{true, true, true, true}));
    // Switching b off hides c and d with it. Once c is a root it shows again, while d stays hidden
    // under b.
    b->SetActive(false);
    c->transform()->SetParent(nullptr); // out from under the inactive parent
    EXPECT_EQ(states(), (V{true, false, true, false}));
    b->transform()->SetParent(c->transform()); // an inactive subtree moved keeps its children hidden
    b->SetActive(true);
    EXPECT_EQ(states(), (V{true, true, true, true}));
    // The tree is now c over b over d, with a on its own, so switching c off hides three objects
    // and leaves a visible.
    c->SetActive(false);
    EXPECT_EQ(states(), (V{true, false, false, false}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnlyWhenFirstActivated) {
    struct Case {
        const char* what;
        // Selects which object is toggled: the component's own object or its parent. The expected
        // hooks are the same for both.
        bool viaParent;
    };
    for (Case c : {Case{"inactive itself", false}, Case{"under an inactive parent", true}}) {
        SCOPED_TRACE(c.what);
        // The world is cleared before the journal, because components from the previous round may
        // write their last hooks while they are removed. In the other order those entries would
        // end up in this round.
        engine::World::Get().Clear();
        journal.clear();
        Journal& j = journal;
        GameObject* parent = c.viaParent ? Make("Parent") : nullptr;
        GameObject* go = Make("A", parent ? parent->transform() : nullptr);
        GameObject* toggle = c.viaParent ? parent : go;
        toggle->SetActive(false);
        go->AddComponent<Recorder>("a", &j);
        EXPECT_EQ(j, Journal{});
        // Frames that pass while the object is inactive must not wake or start it, nor leave
        // anything to catch up on later.
        Frame(2);
        EXPECT_EQ(j, Journal{});

        toggle->SetActive(true);
        EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
        j.clear();
        Frame();
        EXPECT_EQ(Hooks(j), Journal{"a.Start"});
        EXPECT_EQ(Count(j, "a.Update"), 1);

        j.clear();
        // The second activation brings OnEnable without Awake, as the component has been awake
        // since the first.
        toggle->SetActive(false);
        toggle->SetActive(true);
        EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnEnable"}));
    }

    // Never active, then destroyed: it was never awake, so it gets no hooks at all.
    engine::World::Get().Clear();
    journal.clear();
    Journal& j = journal;
    GameObject* sleeper = Make("Sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>("s", &j);
    engine::Destroy(sleeper);
    Frame();
    EXPECT_EQ(j, Journal{});
}

TEST_F(LifecycleTest, ComponentEnableFlagDrivesItsHooks) {
    Journal& j = journal;
    GameObject* go = Make("A");
    Recorder* a = go->AddComponent<Recorder>("a", &j);
    Frame();
    j.clear();

    a->setEnabled(false);
    EXPECT_EQ(j, Journal{"a.OnDisable"});
    EXPECT_FALSE(a->isActiveAndEnabled());
    Frame();
    EXPECT_EQ(Count(j, "a.Update"), 0);
    // The update count of 1 below covers both frames since the clear: none while disabled, one
    // after this.
    a->setEnabled(true);
    Frame();
    EXPECT_EQ(Hooks(j), (Journal{"a.OnDisable", "a.OnEnable"}));
    EXPECT_EQ(Count(j, "a.Update"), 1);

    // Attached disabled: awake at once, but enabled and started only once switched on.
    j.clear();
    // Built by hand because AddComponent would attach it enabled and run OnEnable at once. The
    // flag has to be off before AttachComponent takes ownership; the pointer it returns is cast
    // back to Recorder for the checks below.
    auto fresh = std::make_unique<Recorder>("b", &j);
    fresh->setEnabled(false);
    auto* b = static_cast<Recorder*>(go->AttachComponent(std::move(fresh)));
    EXPECT_EQ(j, Journal{"b.Awake"});
    Frame();
    EXPECT_EQ(Hooks(j), Journal{"b.Awake"});
    EXPECT_FALSE(b->started());
    // A disabled component sleeps through its object's deactivation.
    go->SetActive(false);
    go->SetActive(true);
    j.clear();
    // OnEnable runs inside this call, while Start waits for the next frame, just as for a newly
    // added component.
    b->setEnabled(true);
    EXPECT_EQ(j, Journal{"b.OnEnable"});
    Frame();
    EXPECT_EQ(Hooks(j), (Journal{"b.OnEnable", "b.Start"}));
    EXPECT_EQ(Count(j, "b.Update"), 1);
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    Journal& j = journal;
    // The spawner records no frame hooks, so after the clear the journal holds entries of the two
    // new components alone.
    Recorder* spawner = Make("Spawner")->AddComponent<Recorder>("s", &j, false);
    Frame();
    j.clear();
    int calls = 0;
    spawner->onUpdate = [&](Recorder& self) {
        // Limits the spawning to one frame; a second round would add further "n" and "o" entries
        // and upset the counts below.
        if (calls++ > 0) return;
        self.gameObject()->AddComponent<Recorder>("n", &j);
        Make("Spawned")->AddComponent<Recorder>("o", &j);
    };
    Frame();
    EXPECT_EQ(j, (Journal{"n.Awake", "n.OnEnable", "o.Awake", "o.OnEnable"}))
        << "no Start nor frame hooks yet";
    j.clear();
    Frame();
    ASSERT_GE(j.size(), 2u);
    // Both Starts come before any Update, in the order in which the components were added.
    EXPECT_EQ(Journal(j.begin(), j.begin() + 2), (Journal{"n.Start", "o.Start"}));
    EXPECT_EQ(Count(j, "n.Update"), 1);
    EXPECT_EQ(Count(j, "o.LateUpdate"), 1);
}

TEST_F(LifecycleTest, DestroyingOrSpawningInTheMiddleOfAPassIsSafe) {
    enum class How {
        DestroyLater,
        DestroyImmediateLater,
        DestroyImmediateSelf,
        DestroyComponentLater,
        SpawnMany
    };
    struct Case {
        const char* what;
        How how;
        // The outcome expected after the frame, checked below through the handles and the number
        // of OnDestroy entries.
        bool actorDies, victimDies;
    };
    const Case cases[] = {
        {"Destroy a later object", How::DestroyLater, false, true},
        {"DestroyImmediate a later object", How::DestroyImmediateLater, false, true},
        {"DestroyImmediate its own object", How::DestroyImmediateSelf, true, false},
        {"Destroy a later component", How::DestroyComponentLater, false, true},
        {"spawn many objects", How::SpawnMany, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World::Get().Clear();
        journal.clear();
        Journal& j = journal;
        // Creation order matters: the actor is visited first, so the victim is still ahead when
        // the action runs. The bystander comes after both and shows that the pass reaches its end.
        Recorder* actor = Make("Actor")->AddComponent<Recorder>("a", &j, false);
        GameObject* victimGo = Make("Victim");
        Recorder* victim = victimGo->AddComponent<Recorder>("v", &j);
        Recorder* bystander = Make("Bystander")->AddComponent<Recorder>("b", &j);
        Ref<Recorder> actorRef(actor), victimRef(victim);
        Frame();
        j.clear();

        int calls = 0;
        actor->onUpdate = [&](Recorder& self) {
            // The second frame below calls this again while victimGo and victim may already be
            // destroyed, so the action must not repeat.
            if (calls++ > 0) return;
            switch (c.how) {
            case How::DestroyLater:
                engine::Destroy(victimGo);
                break;
            case How::DestroyImmediateLater:
                engine::World::Get().DestroyImmediate(victimGo);
                break;
            case How::DestroyImmediateSelf:
                engine::World::Get().DestroyImmediate(self.gameObject());
                break;
            case How::DestroyComponentLater:
                engine::Destroy(victim);
                break;
            case How::SpawnMany:
                // Adds 200 components while the pass is under way, so a loop that relied on the
                // list keeping its size or place in memory would break here. The null journal
                // keeps them out of the counts.
                for (int i = 0; i < 200; ++i)
                    Make("Spawn")->AddComponent<Recorder>("x", nullptr);
                break;
            }
            self.Note("acted"); // the component's memory outlives the pass even when it destroyed itself
        };
        Frame();

        EXPECT_EQ(Count(j, "b.Update"), 1) << "the pass goes on";
        EXPECT_EQ(Count(j, "b.LateUpdate"), 1);
        EXPECT_EQ(Count(j, "a.acted"), 1);
        EXPECT_EQ(bool(actorRef), !c.actorDies);
        EXPECT_EQ(bool(victimRef), !c.victimDies);
        EXPECT_EQ(Count(j, "v.OnDestroy"), c.victimDies ? 1 : 0);
        // The journal is checked for a missing Update just in this case. With a queued destroy the
        // victim stays alive until the frame ends, so nothing is pinned about its Update there.
        if (c.how == How::DestroyImmediateLater) {
            EXPECT_EQ(Count(j, "v.Update"), 0) << "destroyed at once, so not visited";
        }
        Frame();
        // The journal was not cleared between the frames, so 2 means one Update in each.
        EXPECT_EQ(Count(j, "b.Update"), 2);
        (void)bystander;
    }
}

class Vehicle : public engine::Component {};
class Bot : public Vehicle {};

TEST_F(LifecycleTest, FindObjectOfTypeMatchesSubclassesAmongActiveLiveObjects) {
    GameObject* hidden = Make("Hidden");
    // Added while the object is active, so this one has been awake already; being inactive is what
    // keeps it from being found.
    hidden->AddComponent<Bot>();
    hidden->SetActive(false);
    EXPECT_EQ(engine::FindObjectOfType<Vehicle>(), nullptr);

    GameObject* shown = Make("Shown");
    Bot* bot = shown->AddComponent<Bot>();
    EXPECT_EQ(engine::FindObjectOfType<Vehicle>(), bot);
    EXPECT_EQ(shown->GetComponent<Vehicle>(), bot);
    EXPECT_EQ(engine::World::Get().Find("Shown"), shown);
    EXPECT_EQ(engine::World::Get().Find("Hidden"), nullptr);

    // No frame runs after this call. The bot still exists, and the searches must already skip it
    // because it is queued.
    engine::Destroy(bot);
    EXPECT_EQ(engine::FindObjectOfType<Vehicle>(), nullptr);
    EXPECT_EQ(shown->GetComponent<Vehicle>(), nullptr);
}

// ENGINE BUG (World.h FindObjectOfType / World::Find): only the object handed to Destroy is marked
// as queued, so the components of its children are still found until the frame ends.
TEST_F(LifecycleTest, ObjectsUnderAQueuedParentAreNotFoundEither) {
    GameObject* car = Make("Car");
    Bot* body = Make("Body", car->transform())->AddComponent<Bot>();
    // Shows first that the search does find the component below its parent, so the null results
    // after Destroy come from the queueing and not from a failed setup.
    ASSERT_EQ(engine::FindObjectOfType<Vehicle>(), body);
    engine::Destroy(car);
    EXPECT_EQ(engine::FindObjectOfType<Vehicle>(), nullptr);
    EXPECT_EQ(engine::World::Get().Find("Body"), nullptr);
}

} // namespace
