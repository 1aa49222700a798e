// Object templates and resource paths: references resolve inside each copy, errors name file and key,
// and nothing outside the assets root can be read.
#include "CoreFixture.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;
using engine::Template;

// A component with one registered field for each shape of value the templates here set: an object
// reference, a component reference, a list of references and a plain number. awakeCalls and
// targetSetBeforeAwake are not registered, so no template can set them. Awake writes them, and the
// tests read them to see when it ran.
class LinkProbe : public engine::Component {
public:
    Ref<GameObject> target;
    Ref<LinkProbe> peer;
    std::vector<Ref<GameObject>> marks;
    int count = 0;
    int awakeCalls = 0;
    bool targetSetBeforeAwake = false;
    void Awake() override {
        ++awakeCalls;
        // Sampled inside Awake because a check made after Instantiate returns could not tell
        // whether the reference was filled in before or after this hook.
        targetSetBeforeAwake = bool(target);
    }
};

class ContentTest : public coretest::CoreTest {
protected:
    // The base SetUp runs first so registration happens on a reset engine. The names given here
    // must match the "type" value and the keys in the JSON below, since that text is how a
    // template reaches the members.
    void SetUp() override {
        CoreTest::SetUp();
        engine::ComponentRegistry::Get()
            .Add<LinkProbe>("CoreTestLinkProbe")
            .Field("target", &LinkProbe::target)
            .Field("peer", &LinkProbe::peer)
            .Field("marks", &LinkProbe::marks)
            .Field("count", &LinkProbe::count);
    }
};

// In a reference, "@" alone is the root of the copy, "@Body/Wheel" is a path below that root, and
// a ":Type" suffix picks a component on the object found. Paths start at the root even when the
// component sits deeper: Spare's "@Body" is the root's child, not a child of Spare.
const char* kRig = R"({
  "name": "Rig",
  "components": [{"type": "CoreTestLinkProbe", "target": "@Body/Wheel", "peer": "@Body/Wheel:CoreTestLinkProbe",
                  "marks": ["@Body", "@"], "count": 3}],
  "children": [
    {"name": "Body", "transform": {"position": [0, 1, 0]},
     "children": [{"name": "Wheel", "components": [{"type": "CoreTestLinkProbe", "target": "@", "count": 7}]}]},
    {"name": "Spare", "active": false, "components": [{"type": "CoreTestLinkProbe", "target": "@Body"}]}
  ]
})";

TEST_F(ContentTest, EachCopyResolvesItsReferencesInsideItself) {
    auto tmpl = Template::Parse(kRig, "Test/Rig", "Test/Rig.prefab.json");
    GameObject* a = tmpl->Instantiate();
    GameObject* b = tmpl->Instantiate();
    ASSERT_NE(a, b);
    EXPECT_EQ(a->name(), "Rig(Clone)");
    EXPECT_EQ(b->name(), "Rig(Clone)");
    EXPECT_TRUE(errors.empty()) << AllErrors();

    // Both copies go through the same checks, so a reference that pointed into the other copy
    // would fail in at least one round.
    for (GameObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        GameObject* body = copy->transform()->Find("Body")->gameObject();
        GameObject* wheel = copy->transform()->Find("Body/Wheel")->gameObject();
        EXPECT_EQ(body->name(), "Body") << "only the root is renamed";
        auto* probe = copy->GetComponent<LinkProbe>();
        auto* wheelProbe = wheel->GetComponent<LinkProbe>();
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(wheelProbe, nullptr);
        EXPECT_EQ(probe->target.get(), wheel);
        EXPECT_EQ(probe->peer.get(), wheelProbe);
        ASSERT_EQ(probe->marks.size(), 2u);
        EXPECT_EQ(probe->marks[0].get(), body);
        EXPECT_EQ(probe->marks[1].get(), copy);
        EXPECT_EQ(probe->count, 3);
        // The probe on Wheel was written with "@", which has to give the root of the copy and not
        // Wheel itself.
        EXPECT_EQ(wheelProbe->target.get(), copy);
        EXPECT_EQ(wheelProbe->count, 7);
        EXPECT_TRUE(probe->targetSetBeforeAwake) << "fields are applied before any Awake";
        EXPECT_TRUE(wheelProbe->targetSetBeforeAwake);

        GameObject* spare = copy->transform()->Find("Spare")->gameObject();
        auto* spareProbe = spare->GetComponent<LinkProbe>();
        EXPECT_FALSE(spare->activeSelf());
        EXPECT_EQ(spareProbe->awakeCalls, 0) << "an inactive part sleeps";
        // Switching the part on delivers the postponed Awake, exactly once, and its reference then
        // leads to the Body of the same copy.
        spare->SetActive(true);
        EXPECT_EQ(spareProbe->awakeCalls, 1);
        EXPECT_EQ(spareProbe->target.get(), body);
    }
    EXPECT_NE(a->GetComponent<LinkProbe>()->target.get(), b->GetComponent<LinkProbe>()->target.get());

    GameObject* named = tmpl->InstantiateAs("Player");
    EXPECT_EQ(named->name(), "Player");
    GameObject* holder = Make("Holder");
    // The holder sits at x = 10, so a position taken as local would put the copy at x = 11 instead
    // of 1. Body is 1 above its parent in the template, which makes its world height 2 + 1 = 3.
    holder->transform()->setPosition({10, 0, 0});
    GameObject* placed = tmpl->Instantiate({1, 2, 3}, engine::Quaternion::identity(), holder->transform());
    EXPECT_EQ(placed->transform()->parent(), holder->transform());
    EXPECT_NEAR(placed->transform()->position().x, 1, 1e-4f) << "the position given is a world position";
    EXPECT_NEAR(placed->transform()->Find("Body")->position().y, 3, 1e-4f);
}

TEST_F(ContentTest, TemplateWithoutANameIsNamedAfterItsPath) {
    // With no "name" key the last segment of the resource path is used: "ResAB/Props/Gem" gives
    // "Gem", and Instantiate adds "(Clone)".
    auto tmpl = Template::Parse(R"({"components": []})", "ResAB/Props/Gem", "Gem.prefab.json");
    EXPECT_EQ(tmpl->Instantiate()->name(), "Gem(Clone)");
}

TEST_F(ContentTest, MissingReferenceTargetIsLoggedWithTheFile) {
    auto tmpl =
        Template::Parse(R"({"name": "R", "components": [{"type": "CoreTestLinkProbe", "target": "@Nope"}]})",
                        "Test/R", "Test/R.prefab.json");
    // A well-formed reference to an object that does not exist is not fatal: the copy is still
    // made, the field stays null, and one error carries both the file and the reference text.
    GameObject* go = tmpl->Instantiate();
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->GetComponent<LinkProbe>()->target);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(ErrorsContaining("Test/R.prefab.json"), 1) << AllErrors();
    EXPECT_EQ(ErrorsContaining("@Nope"), 1) << AllErrors();
}

// Unlike a missing target, these mistakes must make Parse throw. The message has to hold the file
// name and the key written as a path from "$", with list positions counted from 0.
TEST_F(ContentTest, BadTemplatesNameTheFileAndTheKey) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> mentions;
    };
    // The misspelled keys are deliberate. In the list case "@A" is valid syntax, so the error
    // belongs to the second item, marks[1]. The case that is not JSON has no key to point at, so
    // its mentions are empty and just the file name is checked.
    const Case cases[] = {
        {"unknown type",
         R"({"components": [{"type": "NoSuchThing"}]})",
         {"$.components[0].type", "NoSuchThing"}},
        {"unknown field",
         R"({"children": [{"name": "C", "components": [{"type": "CoreTestLinkProbe", "speedd": 1}]}]})",
         {"$.children[0].components[0].speedd", "CoreTestLinkProbe"}},
        {"bad value",
         R"({"components": [{"type": "CoreTestLinkProbe", "count": "three"}]})",
         {"$.components[0].count"}},
        {"bad reference",
         R"({"components": [{"type": "CoreTestLinkProbe", "target": "Body"}]})",
         {"$.components[0].target"}},
        {"reference to an unknown type",
         R"({"components": [{"type": "CoreTestLinkProbe", "peer": "@Body:Nope"}]})",
         {"$.components[0].peer", "Nope"}},
        {"bad item in a list",
         R"({"components": [{"type": "CoreTestLinkProbe", "marks": ["@A", 5]}]})",
         {"$.components[0].marks[1]"}},
        {"unknown object key", R"({"colour": "red"})", {"$.colour"}},
        {"unknown transform key", R"({"transform": {"positon": [0, 0, 0]}})", {"$.transform.positon"}},
        {"unknown layer", R"({"layer": "Roof"})", {"$.layer", "Roof"}},
        {"component without a type", R"({"components": [{"count": 1}]})", {"$.components[0]"}},
        {"not JSON", R"({"name": )", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ADD_FAILURE records a failure without leaving the loop, so one accepted template does
        // not hide the remaining cases. An exception that is not an engine::Error passes this
        // catch and fails the test.
        try {
            Template::Parse(c.json, "Test/Bad", "Test/Bad.prefab.json");
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("Test/Bad.prefab.json"), std::string::npos) << m;
            for (auto& part : c.mentions)
                EXPECT_NE(m.find(part), std::string::npos) << m;
        }
    }
}

// Points the global resource root at a fresh temporary directory for the lifetime of the object.
// The destructor restores the old root, also when a failed ASSERT returns early, so later tests do
// not look in a deleted directory. The root is a subfolder of dir, which leaves room for files
// outside the root but still inside what gets removed.
struct TempAssets {
    fs::path dir, root;
    fs::path previousRoot;
    TempAssets() {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/coretests-assets-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        root = dir / "assets";
        previousRoot = engine::Resources::Root();
        engine::Resources::SetRoot(root);
    }
    ~TempAssets() {
        engine::Resources::SetRoot(previousRoot);
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the program from a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The path is relative to dir, not to the assets root: "assets/DB/words.json" lands inside the
    // root, "secret.json" beside it. Parent folders are made on demand, the root included.
    void Write(const fs::path& rel, const std::string& text) const {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it.
        std::ofstream(p) << text;
    }
};

TEST_F(ContentTest, ResourcePathsStayInsideTheAssetsRoot) {
    TempAssets assets;
    assets.Write("assets/Props/Gem.prefab.json",
                 R"({"components": [{"type": "CoreTestLinkProbe", "count": 2}]})");
    assets.Write("assets/DB/words.json", "[\"drift\"]");
    assets.Write("assets/Props/Bad.prefab.json",
                 R"({"components": [{"type": "CoreTestLinkProbe", "speedd": 1}]})");
    // Bait just outside the root: each refused path below would reach one of these.
    assets.Write("secret.json", "outside");
    assets.Write("secret.prefab.json", "{}");

    // Callers leave out the extension: "DB/words" finds words.json, and LoadTemplate below finds
    // Gem.prefab.json from "Props/Gem".
    auto words = engine::Resources::LoadText("DB/words");
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, "[\"drift\"]");
    auto gem = engine::Resources::LoadTemplate("Props/Gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(engine::Resources::LoadTemplate("Props/Gem"), gem) << "parsed once, shared";
    EXPECT_EQ(gem->Instantiate()->GetComponent<LinkProbe>()->count, 2);
    EXPECT_FALSE(engine::Resources::LoadText("DB/missing").has_value());
    EXPECT_EQ(engine::Resources::LoadTemplate("Props/Missing"), nullptr);
    EXPECT_TRUE(errors.empty()) << "a missing resource is not a refusal: " << AllErrors();

    // A file that exists but is broken throws, while a missing one gave nullptr above, so callers
    // can tell the two apart.
    try {
        engine::Resources::LoadTemplate("Props/Bad");
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("Props/Bad.prefab.json"), std::string::npos) << m;
        EXPECT_NE(m.find("speedd"), std::string::npos) << m;
    }

    // What counts is where a path ends, not just how it starts: "a/../../b" goes down one level
    // and up two, which leaves it one level above the root.
    for (const char* path :
         {"../secret", "/etc/passwd", "a\\b", "a/../../b", "Props/../../secret", "..", "~/secret"}) {
        SCOPED_TRACE(path);
        // Cleared for each path so the count below covers this path alone. The two refusals
        // expected are one for each load; CheckPath gives its answer as a return value, where
        // empty means accepted.
        errors.clear();
        EXPECT_FALSE(engine::Resources::CheckPath(path).empty());
        EXPECT_FALSE(engine::Resources::LoadText(path).has_value());
        EXPECT_EQ(engine::Resources::LoadTemplate(path), nullptr);
        EXPECT_EQ(ErrorsContaining("Refused resource path \"" + std::string(path) + "\""), 2) << AllErrors();
    }
    EXPECT_TRUE(engine::Resources::CheckPath("ResAB/Props/Gem").empty());
    EXPECT_TRUE(engine::Resources::CheckPath("DB/dictionaries").empty());
}

} // namespace
