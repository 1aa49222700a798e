/*
 * Checks how the injector obtains one shared instance per type and fills the Dependency members of
 * injectable objects with it. Component types are searched for among the existing game objects,
 * while plain types are constructed on demand. Either outcome, a failed search included, is
 * remembered until it is removed or the whole registry is cleared. The registry outlives a single
 * test, so the fixture empties it on both sides of each one.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "game/framework/DependencyInjector.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::DI::Dependency;
using drift::DI::DependencyInjector;

namespace {

struct Database {
    // Numbers the instances in order of construction. The counter is never reset between tests, so
    // compare generations with each other, not with fixed values.
    int generation = ++created;
    static inline int created = 0;
};

class PanelManager : public engine::Component {};
class SpecialPanelManager : public PanelManager {};

class Consumer : public engine::Component, public drift::DI::Injectable {
public:
    Dependency<PanelManager> m_guiManager;
    Dependency<Database> m_db;
    DI_DECLARE_DEPENDENCIES();
};
DI_DEFINE_DEPENDENCIES(Consumer, drift::DI::Injectable, m_guiManager, m_db)

class BaseWithDeps : public drift::DI::Injectable {
public:
    Dependency<Database> baseDb;
    DI_DECLARE_DEPENDENCIES();
};
DI_DEFINE_DEPENDENCIES(BaseWithDeps, drift::DI::Injectable, baseDb)

class DerivedWithDeps : public BaseWithDeps {
public:
    Dependency<PanelManager> ownManager;
    DI_DECLARE_DEPENDENCIES();
};
// Naming BaseWithDeps as the parent links the two lists: the fields come out as ownManager, then
// baseDb. With Injectable here, baseDb would be left out.
DI_DEFINE_DEPENDENCIES(DerivedWithDeps, BaseWithDeps, ownManager)

class NoDeps : public drift::DI::Injectable {};

// Two services whose constructors inject each other: the cycle the registry must name.
struct CycleB;
struct CycleA : drift::DI::Injectable {
    Dependency<CycleB> b;
    // Injecting inside the constructor is what closes the cycle: building CycleA asks for CycleB,
    // whose constructor asks for CycleA before the first one is finished.
    CycleA() { DependencyInjector::InjectObjectsInto(this); }
    DI_DECLARE_DEPENDENCIES();
};
struct CycleB : drift::DI::Injectable {
    Dependency<CycleA> a;
    CycleB() { DependencyInjector::InjectObjectsInto(this); }
    DI_DECLARE_DEPENDENCIES();
};
// Both definitions follow the two structs, at a point where each type is complete.
DI_DEFINE_DEPENDENCIES(CycleA, drift::DI::Injectable, b)
DI_DEFINE_DEPENDENCIES(CycleB, drift::DI::Injectable, a)

class DependencyInjectorTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        DependencyInjector::ClearAll();
    }
    void TearDown() override {
        DependencyInjector::ClearAll();
        GameFixture::TearDown();
    }
};

TEST_F(DependencyInjectorTest, ComponentsShareOneInstanceFoundByOneSearch) {
    auto* manager = engine::GameObject::Create("GUI")->AddComponent<SpecialPanelManager>();
    LogCapture log;
    auto* a = engine::GameObject::Create("A")->AddComponent<Consumer>();
    auto* b = engine::GameObject::Create("B")->AddComponent<Consumer>();
    DependencyInjector::MakeDependenciesInjected(a);
    // The second consumer gets the instances stored for the first, so no new search or
    // construction takes place.
    DependencyInjector::MakeDependenciesInjected(b);

    EXPECT_EQ(a->m_guiManager.get(), manager); // a subclass matches
    EXPECT_EQ(a->m_guiManager.get(), b->m_guiManager.get());
    EXPECT_EQ(a->m_db.get(), b->m_db.get());
    ASSERT_NE(a->m_db.get(), nullptr);
    // The message names the requested type first and the component actually found, here the
    // subclass, in brackets.
    EXPECT_EQ(log.Count("Startup logging: DI searches for the instance of the type PanelManager. Result = "
                        "GUI (SpecialPanelManager)"),
              1);
}

TEST_F(DependencyInjectorTest, OwnMembersComeBeforeTheBaseClassMembers) {
    DerivedWithDeps d;
    auto fields = DependencyInjector::GetDependencyFields(&d);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].address, &d.ownManager);
    EXPECT_EQ(fields[1].address, &d.baseDb);

    NoDeps none;
    EXPECT_TRUE(DependencyInjector::GetDependencyFields(&none).empty());
    DependencyInjector::InjectObjectsInto(&none); // nothing to do, nothing breaks
}

TEST_F(DependencyInjectorTest, AComponentNotFoundStaysNotFoundUntilRemovedOrCleared) {
    LogCapture log;
    EXPECT_EQ(DependencyInjector::Resolve<PanelManager>(), nullptr);
    EXPECT_TRUE(log.Contains("DI searches for the instance of the type PanelManager. Result = "));

    auto* manager = engine::GameObject::Create("GUI")->AddComponent<PanelManager>();
    // The earlier miss is remembered: the component exists by now, yet the answer stays null and
    // the log still shows one search.
    EXPECT_EQ(DependencyInjector::Resolve<PanelManager>(), nullptr);
    EXPECT_EQ(log.Count("DI searches for the instance of the type PanelManager"), 1);

    // The stored entry is a miss, not this pointer, so removal has to go by type. The next Resolve
    // searches again and finds the component.
    DependencyInjector::RemoveObject(manager);
    EXPECT_EQ(DependencyInjector::Resolve<PanelManager>(), manager);

    DependencyInjector::ClearAll();
    EXPECT_EQ(DependencyInjector::Resolve<PanelManager>(), manager);
    // One search for the first miss, one after RemoveObject and one after ClearAll.
    EXPECT_EQ(log.Count("DI searches for the instance of the type PanelManager"), 3);
}

TEST_F(DependencyInjectorTest, ACycleNamesTheFirstReenteredTypeAndKeepsFailing) {
    try {
        DependencyInjector::Resolve<CycleA>();
        FAIL() << "expected a cycle";
    } catch (const engine::Error& e) {
        // Resolving goes from CycleA to CycleB and back to CycleA, so CycleA is the type entered
        // twice and the one named.
        EXPECT_STREQ(e.what(), ("Cyclic dependency detected in " + drift::DI::TypeOf<CycleA>().fullName).c_str());
        EXPECT_NE(std::string(e.what()).find("CycleA"), std::string::npos);
    }
    // The sentinels stay: both types keep reporting the cycle until the map is cleared.
    EXPECT_THROW(DependencyInjector::Resolve<CycleB>(), engine::Error);
    EXPECT_THROW(DependencyInjector::Resolve<CycleA>(), engine::Error);
    DependencyInjector::ClearAll();
    // With the sentinels gone, this error comes from constructing the pair anew, this time
    // starting at CycleB.
    EXPECT_THROW(DependencyInjector::Resolve<CycleB>(), engine::Error); // still a real cycle
}

TEST_F(DependencyInjectorTest, ClearAllMakesANewServiceAndOldMembersKeepTheirs) {
    auto* c = engine::GameObject::Create("C")->AddComponent<Consumer>();
    DependencyInjector::MakeDependenciesInjected(c);
    Database* first = c->m_db.get();
    int firstGeneration = first->generation;

    DependencyInjector::ClearAll();
    Database* second = DependencyInjector::Resolve<Database>();
    // The comparison is meaningful because c keeps the first instance alive: its address can't be
    // reused for the second.
    EXPECT_NE(second, first);
    EXPECT_EQ(c->m_db.get(), first); // the member still holds (and keeps alive) the old one
    EXPECT_EQ(c->m_db->generation, firstGeneration);
}

TEST_F(DependencyInjectorTest, AnInjectedComponentTurnsNullWhenItsObjectIsDestroyed) {
    auto* manager = engine::GameObject::Create("GUI")->AddComponent<PanelManager>();
    auto* c = engine::GameObject::Create("C")->AddComponent<Consumer>();
    DependencyInjector::MakeDependenciesInjected(c);
    ASSERT_EQ(c->m_guiManager.get(), manager);
    engine::Destroy(manager->gameObject());
    // Destruction takes effect with the frame, so the member is checked only afterwards.
    Frames(1);
    EXPECT_EQ(c->m_guiManager.get(), nullptr);
    // The registry had this component stored as well, and must report null rather than hand out
    // the destroyed object.
    EXPECT_EQ(DependencyInjector::Resolve<PanelManager>(), nullptr);
}

} // namespace
