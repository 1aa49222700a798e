// Scene switches (what survives, when it happens, progress of a background load) and scripted input.
#include "CoreFixture.h"
#include "engine/core/Delegate.h"
#include "engine/core/Error.h"
#include "engine/input/ScriptedInput.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "engine/content/Resources.h"

namespace {

using coretest::Recorder;
using engine::GameObject;
using engine::Ref;
using engine::SceneManager;
using engine::Time;
using engine::World;

using SceneHandler = engine::Delegate<void(const std::string&)>;

// Registers two tiny scenes with distinct object names, so a test can tell by Find which scene is
// up, and collects the name passed with each sceneLoaded notification.
class SceneTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        SceneManager::RegisterScene("CoreTestA", [] {
            World::Get().CreateGameObject("A1");
            World::Get().CreateGameObject("A2");
        });
        SceneManager::RegisterScene("CoreTestB", [] { World::Get().CreateGameObject("B1"); });
        // The handler is kept in a member because the same delegate is needed again to
        // unsubscribe. Its lambda captures this fixture, so it must not stay subscribed after the
        // test ends.
        m_handler = SceneHandler([this](const std::string& name) { loaded.push_back(name); });
        SceneManager::sceneLoaded.Subscribe(m_handler);
    }
    void TearDown() override {
        SceneManager::sceneLoaded.Remove(m_handler);
        CoreTest::TearDown();
    }

    // Names in the order the loads were announced; a repeated load of one scene would appear
    // twice.
    std::vector<std::string> loaded;

private:
    SceneHandler m_handler;
};

TEST_F(SceneTest, LoadSceneReplacesSceneObjectsAtFrameEndAndKeepsPersistentOnes) {
    SceneManager::LoadScene("CoreTestA"); // outside a frame: at once
    EXPECT_EQ(loaded, std::vector<std::string>{"CoreTestA"});
    EXPECT_EQ(SceneManager::activeSceneName(), "CoreTestA");
    // A Ref turns false once its object is destroyed, so it can still be tested after the switch,
    // when a raw pointer would dangle.
    Ref<GameObject> a1(World::Get().Find("A1"));
    ASSERT_TRUE(a1);

    GameObject* keeper = Make("Keeper");
    Ref<GameObject> keeperChild(Make("KeeperChild", keeper->transform()));
    // Called on the child on purpose: the parent must become persistent as well, otherwise it
    // would go with the scene and take the child along.
    engine::DontDestroyOnLoad(keeperChild.get()); // marks the whole tree
    EXPECT_TRUE(keeper->IsPersistent());
    Ref<GameObject> keeperRef(keeper);

    std::vector<bool> a1DuringFrame;
    // The component that asks for the switch sits on an object of the scene being replaced, so an
    // immediate switch would destroy it in the middle of its own Update. The pointer must not be
    // used after the frame below.
    Recorder* requester = a1->AddComponent<Recorder>("r", nullptr, false);
    int calls = 0;
    requester->onUpdate = [&](Recorder&) {
        if (calls++ == 0) SceneManager::LoadScene("CoreTestB");
    };
    // LateUpdate comes after Update within the frame, so one true entry proves that A1 outlived
    // the request. A second entry would mean that it also lived into another frame.
    requester->onLateUpdate = [&](Recorder&) { a1DuringFrame.push_back(bool(a1)); };
    Frame();

    EXPECT_EQ(a1DuringFrame, std::vector<bool>{true}) << "the switch waits for the frame end";
    EXPECT_FALSE(a1);
    EXPECT_EQ(World::Get().Find("A2"), nullptr);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeperChild);
    ASSERT_NE(World::Get().Find("B1"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "CoreTestB");
    EXPECT_EQ(loaded, (std::vector<std::string>{"CoreTestA", "CoreTestB"}));

    // An unknown name is reported as a single error and the current scene stays active.
    SceneManager::LoadScene("NoSuchScene");
    EXPECT_EQ(ErrorsContaining("NoSuchScene"), 1) << AllErrors();
    EXPECT_EQ(SceneManager::activeSceneName(), "CoreTestB");
}

// A component without behaviour of its own, needed only because tasks are started on a component
// and owned by it.
class Host : public engine::Component {};

// The operation is taken by value, so the suspended coroutine holds its own share of it. The
// result goes through a plain pointer, so the caller's variable must outlive the task.
engine::Task AwaitLoad(std::shared_ptr<engine::AsyncOperation> op, long* resumedAt) {
    co_await op;
    *resumedAt = Time::frameCount();
}

TEST_F(SceneTest, LoadSceneAsyncReportsProgressOverSeveralFrames) {
    SceneManager::LoadScene("CoreTestA");
    Ref<GameObject> a1(World::Get().Find("A1"));
    GameObject* keeper = Make("Keeper");
    engine::DontDestroyOnLoad(keeper);
    auto op = SceneManager::LoadSceneAsync("CoreTestB");
    long resumedAt = -1;
    // The awaiting task runs on the persistent object, since a task ends with its owner and one on
    // A1 would be gone before the load could resume it.
    keeper->AddComponent<Host>()->StartTask(AwaitLoad(op, &resumedAt));
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(SceneManager::isLoading());

    std::vector<float> progress;
    int framesWithOldScene = 0;
    long doneAt = -1;
    // Runs until the awaiting task has resumed; the cap of 10 frames keeps a load that never
    // completes from hanging the test.
    for (int i = 0; i < 10 && resumedAt < 0; ++i) {
        Frame();
        progress.push_back(op->progress);
        if (!op->isDone) {
            ++framesWithOldScene;
            EXPECT_TRUE(a1) << "old scene is still up while loading";
            // Only CoreTestA has been announced so far; the second name may appear only once the
            // operation is done.
            EXPECT_EQ(loaded.size(), 1u);
            EXPECT_GT(op->progress, 0.f);
            EXPECT_LT(op->progress, 1.f);
        } else if (doneAt < 0) {
            // Taken in the first frame that sees the operation done, and compared below with the
            // frame in which the awaiting task resumed.
            doneAt = Time::frameCount();
            EXPECT_FALSE(a1);
            EXPECT_NE(World::Get().Find("B1"), nullptr);
            EXPECT_EQ(loaded, (std::vector<std::string>{"CoreTestA", "CoreTestB"}));
        }
    }
    EXPECT_GE(framesWithOldScene, 2) << "spread over several frames";
    // Progress may stand still between two frames but must not go back.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(progress.back(), 1.f);
    EXPECT_FALSE(SceneManager::isLoading());
    ASSERT_GT(doneAt, 0);
    EXPECT_LE(resumedAt - doneAt, 1) << "a task awaiting the load resumes right after it";
}

// A scene file is read once per run, like templates; dropping the template cache drops it too, so a
// reload after it reads the file afresh.
TEST_F(SceneTest, ASceneFileIsReadOnceUntilTheContentCacheIsDropped) {
    namespace fs = std::filesystem;
    // The content root is shared by the whole process, so the old one is put back at the end for
    // the tests that follow.
    const fs::path oldRoot = engine::Resources::Root();
    const fs::path root = fs::temp_directory_path() / ("scene-read-" + std::to_string(::getpid()));
    fs::create_directories(root / "Scenes");
    // Writes a scene holding one object with the given name, replacing the earlier file. The
    // temporary stream closes at the end of the statement, so the text is on disk before the next
    // load.
    auto write = [&](const char* objectName) {
        std::ofstream(root / "Scenes" / "CoreTestFile.scene.json")
            << R"({"objects": [{"name": ")" << objectName << R"("}]})";
    };
    engine::Resources::SetRoot(root);
    write("First");
    SceneManager::LoadScene("CoreTestFile");
    write("Second");
    // The file now says Second, but this load must still build First from the content read
    // earlier. It also shows that the background load shares what the direct load has cached.
    auto op = SceneManager::LoadSceneAsync("CoreTestFile");
    Frame(5);
    ASSERT_TRUE(op->isDone);
    EXPECT_NE(World::Get().Find("First"), nullptr);
    EXPECT_EQ(World::Get().Find("Second"), nullptr);

    engine::Resources::ClearCache();
    // Outside a frame the load happens at once, so the new object can be looked up without running
    // a frame.
    SceneManager::LoadScene("CoreTestFile");
    EXPECT_NE(World::Get().Find("Second"), nullptr);
    engine::Resources::SetRoot(oldRoot);
    fs::remove_all(root);
}

// ENGINE BUG (SceneManager.cpp, ProcessEndOfFrame): when the scene build throws, the failed load was
// already erased from the queue, so the catch marks and drops the NEXT queued load instead; the failed
// operation never completes and whoever awaits it waits forever.
TEST_F(SceneTest, AFailingLoadCompletesItsOperationAndLeavesTheNextOneAlone) {
    SceneManager::RegisterScene("CoreTestBroken", [] { throw engine::Error("broken scene builder"); });
    // Both loads are queued before any frame runs, so the failing one is handled while the good
    // one is still waiting behind it.
    auto bad = SceneManager::LoadSceneAsync("CoreTestBroken");
    auto good = SceneManager::LoadSceneAsync("CoreTestB");
    Frame(10);
    EXPECT_GE(ErrorsContaining("broken scene builder"), 1) << AllErrors();
    EXPECT_TRUE(bad->isDone);
    EXPECT_TRUE(good->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "CoreTestB");
    EXPECT_NE(World::Get().Find("B1"), nullptr);
}

// ENGINE BUG (World.cpp, DestroySceneObjects): a scene load clears the delayed-destroy list, so a
// persistent object that was asked to go away later survives forever.
TEST_F(SceneTest, APersistentObjectsDelayedDestroySurvivesASceneLoad) {
    SceneManager::LoadScene("CoreTestA");
    GameObject* toast = Make("Toast");
    engine::DontDestroyOnLoad(toast);
    Ref<GameObject> toastRef(toast);
    // At 1/60 s per frame the delay is about 15 frames, while the scene switch happens at the end
    // of the first one, so the load falls well inside the wait.
    engine::Destroy(toast, 0.25f);
    Recorder* requester = World::Get().Find("A1")->AddComponent<Recorder>("r", nullptr, false);
    int calls = 0;
    requester->onUpdate = [&](Recorder&) {
        if (calls++ == 0) SceneManager::LoadScene("CoreTestB");
    };
    Frame();
    ASSERT_EQ(SceneManager::activeSceneName(), "CoreTestB");
    EXPECT_TRUE(toastRef) << "persistent, and not due yet";
    // Another 30 frames bring the time to about 0.52 s, well past the due time.
    Frame(30);
    EXPECT_FALSE(toastRef) << "due at 0.25 s";
}

class InputTest : public coretest::CoreTest {};

// One frame's view of the input. The defaults describe an idle frame, which lets the expected
// tables write such a frame as empty braces.
struct Seen {
    int touches = 0;
    engine::TouchPhase phase = engine::TouchPhase::Canceled;
    engine::Vector2 position, delta;
    bool down = false, held = false, up = false, cancel = false;
    // Phase and position count only while there is a touch, because without one they keep their
    // defaults. The delta is left out of the comparison, so a test that cares about it must check
    // it separately.
    bool operator==(const Seen& o) const {
        return touches == o.touches && (touches == 0 || (phase == o.phase && position == o.position)) &&
               down == o.down && held == o.held && up == o.up && cancel == o.cancel;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{touches " << s.touches << " phase " << int(s.phase) << " at " << s.position.x << ","
              << s.position.y << " down " << s.down << " held " << s.held << " up " << s.up << " cancel "
              << s.cancel << "}";
}

// What game code sees in Update, frame by frame.
std::vector<Seen> Watch(int frames) {
    // Entry i belongs to frame i + 1, as one snapshot is added in each Update. The input is
    // sampled inside Update because the button-down and button-up answers hold for a single frame.
    std::vector<Seen> seen;
    Recorder* r = World::Get().CreateGameObject("Watcher")->AddComponent<Recorder>("w", nullptr, false);
    r->onUpdate = [&seen](Recorder&) {
        Seen s;
        s.touches = engine::Input::touchCount();
        if (s.touches > 0) {
            s.phase = engine::Input::GetTouch(0).phase;
            s.position = engine::Input::GetTouch(0).position;
            s.delta = engine::Input::GetTouch(0).deltaPosition;
        }
        s.down = engine::Input::GetMouseButtonDown(0);
        s.held = engine::Input::GetMouseButton(0);
        s.up = engine::Input::GetMouseButtonUp(0);
        s.cancel = engine::Input::GetButtonDown("Cancel");
        seen.push_back(s);
    };
    for (int i = 0; i < frames; ++i)
        engine::Application::Get().Frame(1.0 / 60);
    // The callback refers to the local vector, and the watcher object stays in the world, so the
    // callback must be removed before this function returns.
    r->onUpdate = nullptr;
    return seen;
}

TEST_F(InputTest, ScriptedPressBeginsAtItsFrameAndEndsAfterItsHoldFrames) {
    using engine::TouchPhase;
    engine::ScriptedInput script;
    // Pressed at frame 3 and held for 4 frames, that is 3, 4, 5 and 6, so the release shows in
    // frame 3 + 4 = 7.
    script.AddPress({3, {100, 200}, 4});
    script.AddKey({5, engine::Key::Escape});
    engine::Application::Get().SetScriptedInput(&script);
    std::vector<Seen> seen = Watch(8);
    engine::Vector2 at{100, 200};
    // A scripted touch also appears as mouse button 0: down goes with Began, held lasts until the
    // release, and up goes with Ended.
    const std::vector<Seen> want = {
        {},                                                       // frame 1
        {},                                                       // 2
        {1, TouchPhase::Began, at, {}, true, true, false, false}, // 3: pressed
        {1, TouchPhase::Stationary, at, {}, false, true, false, false},
        {1, TouchPhase::Stationary, at, {}, false, true, false, true}, // 5: Escape is "Cancel"
        {1, TouchPhase::Stationary, at, {}, false, true, false, false},
        {1, TouchPhase::Ended, at, {}, false, false, true, false}, // 7: after 4 frames held
        {},                                                        // 8
    };
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(seen[i], want[i]) << "frame " << i + 1;
}

TEST_F(InputTest, PolicyDrivesAMovingTouch) {
    using engine::TouchPhase;
    engine::ScriptedInput script;
    // The policy's return value says whether the finger is down in that frame, and it writes the
    // position only then. Here it touches in frames 2 to 4, at x = 20, 30 and 40.
    script.SetPolicy([](long frame, engine::Vector2& pos) {
        if (frame < 2 || frame > 4) return false;
        pos = {float(frame * 10), 50};
        return true;
    });
    engine::Application::Get().SetScriptedInput(&script);
    std::vector<Seen> seen = Watch(6);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].touches, 0);
    EXPECT_EQ(seen[1], (Seen{1, TouchPhase::Began, {20, 50}, {}, true, true, false, false}));
    EXPECT_EQ(seen[2], (Seen{1, TouchPhase::Moved, {30, 50}, {}, false, true, false, false}));
    // From x = 20 in frame 2 to x = 30 in frame 3.
    EXPECT_EQ(seen[2].delta, (engine::Vector2{10, 0}));
    EXPECT_EQ(seen[3].phase, TouchPhase::Moved);
    // In frame 5 the policy returns false without a position, so the touch ends where it was last
    // seen, at x = 40 from frame 4.
    EXPECT_EQ(seen[4], (Seen{1, TouchPhase::Ended, {40, 50}, {}, false, false, true, false}));
    EXPECT_EQ(seen[5].touches, 0);
}

} // namespace
