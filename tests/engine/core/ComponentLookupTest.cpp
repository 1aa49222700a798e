// GetComponent answers what dynamic_cast answers, also for interfaces that sit at an offset in the
// object and for types asked again after the answer was remembered.
#include "CoreFixture.h"

namespace {

struct Hittable {
    virtual ~Hittable() = default;
    int hits = 0;
};
struct Placable {
    virtual ~Placable() = default;
    double place = 0;
};
class Body : public engine::Component {};
class Wheel : public Body {};
// Two interfaces beside the component: at least one of them is not where the component starts.
class Bot : public engine::Component, public Hittable, public Placable {
public:
    long fuel = 7;
};
class Lamp : public engine::Component {};

class ComponentLookupTest : public coretest::CoreTest {};

TEST_F(ComponentLookupTest, FindsWhatTheCastFindsEveryTimeItIsAsked) {
    engine::GameObject* go = Make("Probe");
    auto* wheel = go->AddComponent<Wheel>();
    auto* bot = go->AddComponent<Bot>();
    engine::GameObject* other = Make("Other");
    auto* lamp = other->AddComponent<Lamp>();
    auto* secondBot = other->AddComponent<Bot>();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(go->GetComponent<Body>(), static_cast<Body*>(wheel));
        EXPECT_EQ(go->GetComponent<Wheel>(), wheel);
        EXPECT_EQ(go->GetComponent<Bot>(), bot);
        EXPECT_EQ(go->GetComponent<Hittable>(), static_cast<Hittable*>(bot));
        EXPECT_EQ(go->GetComponent<Placable>(), static_cast<Placable*>(bot));
        EXPECT_EQ(go->GetComponent<Lamp>(), nullptr);
        // Another object of the same types: the remembered offsets land inside that object.
        EXPECT_EQ(other->GetComponent<Placable>(), static_cast<Placable*>(secondBot));
        EXPECT_EQ(other->GetComponent<Lamp>(), lamp);
        EXPECT_EQ(other->GetComponent<Body>(), nullptr);
        EXPECT_EQ(go->GetComponents<Hittable>(), (std::vector<Hittable*>{bot}));
        EXPECT_EQ(other->GetComponent<Placable>()->place, 0);
    }
}

} // namespace
