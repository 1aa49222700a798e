// World conventions (left-handed, y up, Euler z-x-y) and transforms, including mirrored road pieces.
#include "CoreFixture.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cmath>
#include <sstream>

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Mathf = engine::Mathf;

std::string Str(Vector3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    // Tolerance is per axis, not a distance, so vectors off by eps on all three axes still match.
    // A NaN component fails every <= and ends in the failure below.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(a) << " vs " << Str(b);
}

// Same rotation (q and -q are the same).
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float degrees = 0.01f) {
    // The angle is in degrees. A NaN angle fails the <= test and is reported as a difference.
    float angle = Quaternion::Angle(a, b);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// Angles compared on the circle.
::testing::AssertionResult SameAngles(Vector3 a, Vector3 b, float eps = 1e-3f) {
    // Each axis is compared by its shortest turn, so 359.9995 against 0 differs by about 0.0005
    // and passes. Two different triples that describe the same rotation still fail here;
    // SameRotation is the check for those.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Mathf::DeltaAngle(a[i], b[i])) > eps)
            return ::testing::AssertionFailure() << Str(a) << " vs " << Str(b);
    return ::testing::AssertionSuccess();
}

// Adds nothing to the fixture; it gives these tests their own suite name while Make and Frame come
// from the base.
class TransformTest : public coretest::CoreTest {};

// The last two rows pin the order of the three turns. With {90, 90, 0}, pitching first takes
// forward to down, which the yaw leaves alone; yawing first would end at right. With {90, 0, 90},
// rolling first takes right to up and the pitch takes that to forward; pitching first would end at
// up.
TEST(MathConventions, EulerTurnsTheAxesOfTheLeftHandedWorld) {
    struct Case {
        Vector3 euler, in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()}, // yaw right
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // pitch down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},  // x is applied before y
        {{90, 0, 90}, Vector3::right(), Vector3::forward()}, // z is applied before x
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT line, so the trace is what tells which row failed.
        SCOPED_TRACE(Str(c.euler) + " * " + Str(c.in));
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out));
    }
}

TEST(MathConventions, LookRotationFacesTheGivenDirection) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 1}), Quaternion::Euler(0, 45, 0)));
    // The second argument is the up hint. Looking forward with up pointing right is a roll of -90,
    // written here as 270.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward(), Vector3::right()),
                             Quaternion::Euler(0, 0, 270)));
    // Straight up and down are parallel to world up, which then cannot settle the roll, and the
    // last direction is almost parallel. So only the facing and the unit length are checked, not a
    // particular rotation. Directions need not be normalized by the caller.
    for (Vector3 dir :
         {Vector3{0, 0, 1}, Vector3{3, 1, -2}, Vector3::up(), Vector3::down(), Vector3{0, -5, 0.0001f}}) {
        SCOPED_TRACE(Str(dir));
        Quaternion q = Quaternion::LookRotation(dir);
        EXPECT_TRUE(Near(q * Vector3::forward(), dir.normalized(), 1e-3f));
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.f, 1e-5f);
    }
}

TEST(MathConventions, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},      {10, 20, 30},   {330, 45, 0},  {0, 270, 0},
                              {80, 190, 350}, {300, 10, 170}, {5, 359, 181}, {89, 0, 0}};
    for (Vector3 e : angles) {
        SCOPED_TRACE(Str(e));
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        // These pitches all lie within (-90, 90) on the circle (330 is -30, 300 is -60), where the
        // triple is unique, so the angles themselves must come back.
        EXPECT_TRUE(SameAngles(back, e));
        for (int i = 0; i < 3; ++i) {
            // The range is half open. A tiny negative angle such as -1e-6 plus 360 rounds to 360
            // in float, which the upper check rejects.
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
    }
    // Pitch outside (-90, 90) and gimbal lock read back as another triple for the same rotation.
    for (Vector3 e :
         {Vector3{120, 30, 40}, Vector3{90, 30, 0}, Vector3{270, 60, 20}, Vector3{-45, -30, -60}}) {
        SCOPED_TRACE(Str(e));
        Quaternion q = Quaternion::Euler(e);
        // Euler(120, 30, 40) is the same rotation as Euler(60, 210, 220), and at a pitch of 90 yaw
        // and roll turn about the same axis, so only the rebuilt rotation can be compared.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 0.05f));
    }
}

TEST(MathConventions, QuaternionInterpolation) {
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.f), b)) << "t is clamped";
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
    // A step larger than the remaining 90 degrees stops at the target instead of turning past it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 500), b));
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.f, 1e-3f);
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()) * Vector3::forward(),
                     Vector3::right()));
    // Opposite vectors have a zero cross product and no unique turning axis. The test accepts
    // whichever axis is picked, as long as forward ends at back.
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
                     Vector3::back()));
}

TEST(MathConventions, MathfTable) {
    struct Case {
        const char* what;
        float got, want;
    };
    // Rows sit mostly on edges. Equal InverseLerp ends give 0 rather than a division by zero, and
    // reversed ends work: (7.5 - 10) / (0 - 10) = 0.25. DeltaAngle(10, 350) takes the short way,
    // 340 - 360 = -20, while an exact half turn stays +180. Repeat(-10, 360) is 350, where fmod
    // would give -10, and an exact multiple gives 0, not the length.
    const Case cases[] = {
        {"Lerp below", Mathf::Lerp(0, 10, -1), 0},
        {"Lerp above", Mathf::Lerp(0, 10, 2), 10},
        {"Lerp inside", Mathf::Lerp(2, 10, 0.25f), 4},
        {"InverseLerp below", Mathf::InverseLerp(0, 10, -5), 0},
        {"InverseLerp above", Mathf::InverseLerp(0, 10, 15), 1},
        {"InverseLerp inside", Mathf::InverseLerp(10, 0, 7.5f), 0.25f},
        {"InverseLerp a == b", Mathf::InverseLerp(5, 5, 7), 0},
        {"Sign(0)", Mathf::Sign(0), 1},
        {"Sign(-0)", Mathf::Sign(-0.f), 1},
        {"Sign(-2)", Mathf::Sign(-2), -1},
        {"DeltaAngle across 0", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle across 0 back", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle half turn", Mathf::DeltaAngle(0, 540), 180},
        {"DeltaAngle many turns", Mathf::DeltaAngle(720, 45), 45},
        {"DeltaAngle negative", Mathf::DeltaAngle(0, -90), -90},
        {"Repeat above", Mathf::Repeat(370, 360), 10},
        {"Repeat negative", Mathf::Repeat(-10, 360), 350},
        {"Repeat exact", Mathf::Repeat(5, 2.5f), 0},
        {"MoveTowards step", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards arrive", Mathf::MoveTowards(0, 10, 30), 10},
        {"MoveTowards down", Mathf::MoveTowards(10, 0, 3), 7},
        {"MoveTowardsAngle across 0", Mathf::MoveTowardsAngle(350, 10, 5), 355},
        {"Clamp01", Mathf::Clamp01(1.5f), 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;
}

TEST(MathConventions, SmoothDampConvergesWithoutOvershoot) {
    for (float target : {10.f, -4.f}) {
        SCOPED_TRACE(target);
        float x = 0, velocity = 0;
        // 240 steps of 1/60 s make 4 s, over 13 times the smoothing time of 0.3 s. The velocity is
        // passed by reference and must be kept from call to call, since it is the state of the
        // motion.
        for (int i = 0; i < 240; ++i) {
            float next = Mathf::SmoothDamp(x, target, velocity, 0.3f, 1.f / 60);
            EXPECT_LE(std::fabs(target - next), std::fabs(target - x) + 1e-5f) << "step " << i;
            // The sign makes the remaining distance positive for both targets. For -4, x = -3
            // gives (-1) * (-1) = 1, while an overshoot to -4.5 gives 0.5 * (-1) = -0.5 and fails.
            EXPECT_GE((target - next) * Mathf::Sign(target), -1e-5f) << "overshoot at step " << i;
            x = next;
        }
        EXPECT_NEAR(x, target, 1e-2f);
        EXPECT_NEAR(velocity, 0, 0.05f);
    }
    // A speed limit caps each step.
    float x = 0, velocity = 0;
    // The limit of 5 over 0.1 s allows 0.5 a step, so ten steps cover at most about 5 of the 100
    // and the cap matters throughout.
    for (int i = 0; i < 10; ++i) {
        float next = Mathf::SmoothDamp(x, 100, velocity, 0.1f, 0.1f, 5.f);
        EXPECT_LE(next - x, 5.f * 0.1f + 1e-4f);
        x = next;
    }
}

TEST_F(TransformTest, MirroredParentRoundTrips) {
    // A road piece mirrored with x = -1, as the track generator places them.
    GameObject* piece = Make("Piece");
    Transform* p = piece->transform();
    p->setPosition({5, 0, 2});
    p->setRotation(Quaternion::Euler(0, 30, 0));
    p->setLocalScale({-1, 1, 1});
    Transform* lane = Make("Lane", p)->transform();
    lane->setLocalPosition({1, 2, 3});

    Quaternion r = Quaternion::Euler(0, 30, 0);
    // Scale comes first, then rotation, then translation: the mirror turns {1, 2, 3} into {-1, 2,
    // 3} before the yaw is applied.
    Vector3 expected = Vector3{5, 0, 2} + r * Vector3{-1, 2, 3};
    EXPECT_TRUE(Near(lane->position(), expected));
    EXPECT_TRUE(Near(p->TransformPoint({1, 2, 3}), expected));
    EXPECT_TRUE(Near(p->TransformVector(Vector3::right()), r * Vector3::left()))
        << "local +x points the other way";

    // Both orders are checked because each conversion must undo the other. Placing the lane in
    // world space then has to store the local position that the inverse conversion gives, mirror
    // included.
    for (Vector3 v : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-7, 0.5f, 40}, Vector3{100, -3, -100}}) {
        SCOPED_TRACE(Str(v));
        EXPECT_TRUE(Near(p->InverseTransformPoint(p->TransformPoint(v)), v, 1e-3f));
        EXPECT_TRUE(Near(p->TransformPoint(p->InverseTransformPoint(v)), v, 1e-3f));
        lane->setPosition(v);
        EXPECT_TRUE(Near(lane->position(), v, 1e-3f));
        EXPECT_TRUE(Near(lane->localPosition(), p->InverseTransformPoint(v), 1e-3f));
    }
    Quaternion want = Quaternion::Euler(10, 200, 5);
    // A quaternion cannot hold a reflection, so the rotation set under the mirrored parent must
    // read back without any trace of the mirror.
    lane->setRotation(want);
    EXPECT_TRUE(SameRotation(lane->rotation(), want));
}

TEST_F(TransformTest, ChildOfRotatedScaledParentAndCacheInvalidation) {
    Transform* parent = Make("Parent")->transform();
    parent->setPosition({1, 2, 3});
    parent->setRotation(Quaternion::Euler(0, 90, 0));
    parent->setLocalScale({2, 2, 2});
    Transform* child = Make("Child", parent)->transform();
    child->setLocalPosition({1, 0, 0});
    child->setLocalRotation(Quaternion::Euler(0, 90, 0));
    Transform* grandchild = Make("Grandchild", child)->transform();
    grandchild->setLocalPosition({0, 0, 1});

    // Local {1, 0, 0} doubles to {2, 0, 0}, the yaw turns it to {0, 0, -2}, and adding {1, 2, 3}
    // gives {1, 2, 1}. The grandchild's offset goes through both yaws, 180 degrees together, and
    // lands another 2 back at z = -1.
    EXPECT_TRUE(Near(child->position(), {1, 2, 1}));
    EXPECT_TRUE(Near(grandchild->position(), {1, 2, -1}));
    EXPECT_TRUE(Near(grandchild->forward(), Vector3::back()));
    EXPECT_TRUE(Near(grandchild->lossyScale(), {2, 2, 2}));

    // Moving an ancestor after the matrices were cached moves every descendant.
    parent->setPosition({0, 0, 0});
    // The reads between the setters matter: each one can fill the caches again, so every following
    // setter has to invalidate them anew, down to the grandchild.
    EXPECT_TRUE(Near(grandchild->position(), {0, 0, -4}));
    child->setLocalPosition({0, 0, 0});
    EXPECT_TRUE(Near(child->position(), {0, 0, 0}));
    parent->setRotation(Quaternion::identity());
    // The parent's yaw is gone but the child's own remains: {0, 0, 1} turns to {1, 0, 0} and the
    // parent's scale makes it {2, 0, 0}.
    EXPECT_TRUE(Near(grandchild->position(), {2, 0, 0}));
    parent->setLocalScale({1, 1, 1});
    EXPECT_TRUE(Near(grandchild->position(), {1, 0, 0}));
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementUnlessAskedNotTo) {
    Transform* parent = Make("Parent")->transform();
    parent->setPosition({3, 0, 0});
    parent->setRotation(Quaternion::Euler(0, 45, 0));
    parent->setLocalScale({2, 2, 2});
    Transform* t = Make("Thing")->transform();
    Vector3 pos{1, 1, 1};
    Quaternion rot = Quaternion::Euler(10, 20, 30);
    t->setPosition(pos);
    t->setRotation(rot);

    t->SetParent(parent);
    EXPECT_EQ(t->parent(), parent);
    EXPECT_TRUE(Near(t->position(), pos));
    EXPECT_TRUE(SameRotation(t->rotation(), rot));
    EXPECT_TRUE(Near(t->lossyScale(), {1, 1, 1}));
    // The local scale halves to cancel the parent's 2, which keeps the world scale at 1.
    EXPECT_TRUE(Near(t->localScale(), {0.5f, 0.5f, 0.5f}));

    t->SetParent(nullptr);
    EXPECT_EQ(t->parent(), nullptr);
    EXPECT_TRUE(Near(t->position(), pos));
    EXPECT_TRUE(SameRotation(t->rotation(), rot));

    // With false the local values stay and the object jumps. As a root its local position equalled
    // pos, so pos is now read in the parent's space.
    t->SetParent(parent, false);
    EXPECT_TRUE(Near(t->localPosition(), pos));
    EXPECT_TRUE(Near(t->position(), parent->TransformPoint(pos)));

    parent->SetParent(t); // would make a loop: refused
    // The refused call must leave both links as they were: the parent stays a root and the child
    // stays under it.
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(t->parent(), parent);
}

TEST_F(TransformTest, SiblingOrderAndFind) {
    Transform* root = Make("Root")->transform();
    for (const char* n : {"a", "b", "c"})
        Make(n, root);
    Make("wheel", root->Find("b"));
    // Reads the children afresh on each call; one-letter names make the order a short string.
    auto order = [&] {
        std::string s;
        for (Transform* t : root->children())
            s += t->gameObject()->name();
        return s;
    };
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(root->Find("c")->GetSiblingIndex(), 2);
    EXPECT_EQ(root->Find("b/wheel")->gameObject()->name(), "wheel");
    EXPECT_EQ(root->Find("b/nothing"), nullptr);
    EXPECT_EQ(root->Find("wheel"), nullptr) << "direct children only, unless a path";

    struct Step {
        const char* child;
        int index; // -1: SetAsLastSibling
        const char* after;
    };
    // Each step starts from the order the previous one left. The index is the place after the
    // move: "a" to 1 in "abc" gives "bac". An index past the end, 99, means last.
    const Step steps[] = {
        {"c", 0, "cab"}, {"c", 2, "abc"}, {"a", 1, "bac"}, {"b", -1, "acb"}, {"a", 99, "cba"}};
    for (const Step& s : steps) {
        Transform* t = root->Find(s.child);
        if (s.index < 0)
            t->SetAsLastSibling();
        else
            t->SetSiblingIndex(s.index);
        EXPECT_EQ(order(), s.after) << s.child << " -> " << s.index;
    }
    Transform* c = root->Find("c");
    c->SetParent(nullptr);
    c->SetParent(root);
    EXPECT_EQ(order(), "bac") << "a re-parented child goes last";
    EXPECT_EQ(root->GetChild(2), c);

    // Destroy is deferred: the child still counts until Frame has run, and only then is it gone
    // from the order.
    engine::Destroy(root->Find("a")->gameObject());
    EXPECT_EQ(root->childCount(), 3) << "until the frame ends";
    Frame();
    EXPECT_EQ(order(), "bc");
}

} // namespace
