// Events and delegates: identity (so "remove first, then add" works), guarded raises, snapshots.
#include "engine/core/Event.h"

#include "CoreFixture.h"
#include "engine/core/Delegate.h"
#include "engine/core/Error.h"

namespace {

using engine::Action;
using engine::Event;

class EventTest : public coretest::CoreTest {};

// Two methods with the same signature let the tests tell a different method on one object from the
// same method on a different object.
struct Listener {
    int hits = 0;
    int others = 0;
    void OnHit() { ++hits; }
    void OnOther() { ++others; }
};

int g_freeCalls = 0;
void FreeHandler() {
    ++g_freeCalls;
}
void OtherFreeHandler() {}

TEST_F(EventTest, DelegateIdentity) {
    Listener a, b;
    Action hitA = Action::Bind<&Listener::OnHit>(&a);
    Action copy = hitA;
    auto lambda = [] {};
    // A delegate made from a lambda equals its copies but not a second delegate made from the same
    // lambda. Whoever wants to remove such a handler later has to keep the Action.
    Action fromLambda(lambda);
    Action lambdaCopy = fromLambda;
    struct Case {
        const char* what;
        Action x, y;
        bool equal;
    };
    const Case cases[] = {
        {"a copy", hitA, copy, true},
        {"bound again to the same method and object", hitA, Action::Bind<&Listener::OnHit>(&a), true},
        {"same method, another object", hitA, Action::Bind<&Listener::OnHit>(&b), false},
        {"another method, same object", hitA, Action::Bind<&Listener::OnOther>(&a), false},
        {"the same free function", Action(&FreeHandler), Action(&FreeHandler), true},
        {"another free function", Action(&FreeHandler), Action(&OtherFreeHandler), false},
        {"a copy of a lambda delegate", fromLambda, lambdaCopy, true},
        {"two delegates made from one lambda", fromLambda, Action(lambda), false},
        {"empty and empty", Action(), Action(nullptr), true},
        {"empty and bound", Action(), hitA, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        EXPECT_EQ(c.y == c.x, c.equal) << c.what << " (reversed)";
    }
}

TEST_F(EventTest, RemoveThenAddNeverDoublesAHandler) {
    Listener a, b;
    Event<> e;
    // Each pass builds a new delegate, yet they compare equal, so one entry remains. With b's
    // handler and the free function, itself subscribed twice, the count is 3.
    for (int i = 0; i < 3; ++i)
        e.Subscribe(Action::Bind<&Listener::OnHit>(&a)); // a fresh delegate each time
    e.Subscribe(Action::Bind<&Listener::OnHit>(&b));
    Action free(&FreeHandler);
    e.Subscribe(free);
    e.Subscribe(free);
    EXPECT_EQ(e.Count(), 3u);
    // The counter is a global and keeps its value between tests, so it is zeroed right before the
    // raise that is measured.
    g_freeCalls = 0;
    e.Raise();
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 1);
    EXPECT_EQ(g_freeCalls, 1);

    // After this a stays at 1 hit while b reaches 2. Removing OnOther for b must leave b's OnHit
    // in place, since both object and method have to match.
    e -= Action::Bind<&Listener::OnHit>(&a);
    e -= Action::Bind<&Listener::OnOther>(&b); // never added: nothing happens
    e.Raise();
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 2);
    EXPECT_FALSE(e.Contains(Action::Bind<&Listener::OnHit>(&a)));
    EXPECT_TRUE(e.Contains(Action::Bind<&Listener::OnHit>(&b)));
}

TEST_F(EventTest, ArgumentsReachEveryHandlerInSubscriptionOrder) {
    Event<int, const std::string&> e;
    std::vector<std::string> seen;
    e += [&](int n, const std::string& s) { seen.push_back("first " + std::to_string(n) + s); };
    e += [&](int n, const std::string& s) { seen.push_back("second " + std::to_string(n) + s); };
    // Calling the event like a function raises it.
    e(7, "x");
    EXPECT_EQ(seen, (std::vector<std::string>{"first 7x", "second 7x"}));
}

TEST_F(EventTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    Event<> e;
    std::vector<int> ran;
    e += [&] { ran.push_back(1); };
    e += [] { throw engine::Error("handler broke"); };
    e += [] { throw 42; }; // not even an exception type
    e += [&] { ran.push_back(4); };
    EXPECT_NO_THROW(e.Raise());
    // Handlers 1 and 4 surround the two that throw, so both must run. The thrown int has no
    // message to search for, so it shows up just in the total of 2 errors.
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    EXPECT_EQ(ErrorsContaining("handler broke"), 1) << AllErrors();
    EXPECT_EQ(errors.size(), 2u) << AllErrors();
}

TEST_F(EventTest, AGuardedCallSaysWhetherItFinishedAndLogsWithItsContext) {
    int ran = 0;
    // The result is true when the callable returns and false when it throws. The context text is
    // put in front of the logged message; the third call gives none and is still logged, which
    // makes two errors.
    EXPECT_TRUE(engine::GuardedCall([&] { ++ran; }, "timer: "));
    EXPECT_FALSE(engine::GuardedCall([] { throw engine::Error("tick broke"); }, "timer: "));
    EXPECT_FALSE(engine::GuardedCall([] { throw 7; }));
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(errors.size(), 2u) << AllErrors();
    EXPECT_EQ(ErrorsContaining("timer: engine::Error: tick broke"), 1) << AllErrors();
}

TEST_F(EventTest, ChangesDuringARaiseTakeEffectNextTime) {
    Event<> e;
    int late = 0, doomed = 0;
    // Both handlers are kept as named Actions because Remove has to be given an equal delegate,
    // and a new one made from the same lambda would not be equal.
    Action lateHandler([&] { ++late; });
    Action doomedHandler([&] { ++doomed; });
    e += [&] {
        e.Subscribe(lateHandler);
        e.Remove(doomedHandler);
    };
    e += doomedHandler;
    e.Raise();
    EXPECT_EQ(late, 0) << "added during the raise";
    EXPECT_EQ(doomed, 1) << "removed during the raise, but already in this raise's list";
    // The first handler runs again here and subscribes lateHandler a second time, which adds
    // nothing. The count of 2 is that first handler and lateHandler.
    e.Raise();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(doomed, 1);
    EXPECT_EQ(e.Count(), 2u);
}

} // namespace
