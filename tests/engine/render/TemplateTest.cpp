/*
 * Checks how JSON prefab text turns into game objects with meshes, materials, lights and
 * scene-wide render settings. The tests pass a text to the fixture's Parse: good texts are
 * instantiated and their components inspected, bad ones must throw an Error whose message holds a
 * given fragment. No window or GL backend is set up, so results are read from objects in memory.
 * World, render settings and named materials are global, which is why SetUp and TearDown clear
 * them between tests.
 */
#include "RenderTestSupport.h"

#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/render/Light.h"
#include "engine/render/RenderStartup.h"
#include "engine/render/RenderTemplateFields.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/SkidMarks.h"

using namespace engine;
using namespace render_test;

namespace {

class RenderTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        RenderSystem::Get().Reset();
        // The texts refer to components by type name, so the types are registered before a test
        // parses anything.
        RegisterRenderComponents();
    }
    void TearDown() override {
        World::Get().Clear();
        // Named materials live outside the world; without this, "Terrain" and its changed colour
        // would carry over into later tests.
        Material::ClearShared();
    }
    // The last argument is the path that BadDescriptionsNameTheFileAndKey expects to find in error
    // messages; the content itself comes from the string.
    std::shared_ptr<Template> Parse(const std::string& text) { return Template::Parse(text, "Test/Car", "Test/Car.prefab.json"); }
};

// The box comes first and leaves out "paint", the cylinder comes last and turns it off; the mask
// checks on the first and last vertex depend on that order.
const char* kCar = R"({
  "name": "Car",
  "components": [
    {"type": "MeshRenderer",
     "mesh": {"shape": "group", "parts": [
        {"shape": "box", "size": [2, 1, 4], "color": "#ffffff"},
        {"shape": "cylinder", "radius": 0.4, "height": 0.3, "segments": 8, "rotation": [0, 0, 90],
         "position": [1, -0.5, 1.3], "color": [0.1, 0.1, 0.1], "paint": false}]},
     "material": {"shader": "CarPaint", "_MaskedColor": [1, 0, 0], "_Glossiness": 0.8}}
  ],
  "children": [
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]},
     "components": [{"type": "Light", "color": [1, 0.9, 0.8], "intensity": 1.2}]},
    {"name": "Marks", "components": [{"type": "SkidMarks", "maxMarks": 64, "markWidth": 0.2}]}
  ]
})";

} // namespace

TEST_F(RenderTemplateTest, ALookAlikeKeepsOnlyTheComponentsAskedFor) {
    auto t = Parse(kCar);
    // The predicate decides by component type, not by object: children whose components are all
    // refused are still created, with their names and transforms.
    GameObject* look = t->InstantiateOnly("Car(Ghost)", [](const ComponentType& type) { return type.name == "MeshRenderer"; });
    EXPECT_EQ(look->name(), "Car(Ghost)");
    auto* r = look->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh());
    // Compares pointers, so an equal but rebuilt mesh would fail.
    EXPECT_EQ(r->mesh(), t->Instantiate()->GetComponent<MeshRenderer>()->mesh()) << "the template's own mesh";
    Transform* sun = look->transform()->Find("Sun");
    ASSERT_TRUE(sun && look->transform()->Find("Marks"));
    // Measures the angle between the two rotations instead of comparing components, which also
    // accepts a quaternion of opposite sign.
    EXPECT_NEAR(Quaternion::Angle(sun->localRotation(), Quaternion::Euler(50, 30, 0)), 0, 0.01);
    EXPECT_FALSE(sun->gameObject()->GetComponent<Light>());
    EXPECT_FALSE(look->transform()->Find("Marks")->gameObject()->GetComponent<SkidMarks>());
}

TEST_F(RenderTemplateTest, CopiesShareTheMeshAndMaterialBuiltOnce) {
    auto t = Parse(kCar);
    GameObject* a = t->Instantiate();
    GameObject* b = t->Instantiate();
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb && ra->mesh());
    EXPECT_EQ(ra->mesh(), rb->mesh());
    EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
    // The box has 6 faces x 2 triangles x 3 = 36 indices. A cylinder of n segments has 6n for its
    // side and 3(n - 2) for each cap, together 12n - 12; with n = 8 that is 48 + 36 = 84, so 120
    // in all.
    EXPECT_EQ(ra->mesh()->indices().size(), 36u + (12u * 8u - 12u));
    EXPECT_EQ(ra->sharedMaterial()->shader(), Shader::Find("CarPaint"));
    EXPECT_EQ(ra->sharedMaterial()->GetColor("_MaskedColor"), Color(1, 0, 0));
    EXPECT_FLOAT_EQ(ra->sharedMaterial()->GetFloat("_Glossiness"), 0.8f);
    // The wheel part is not painted (mask 0), the body is.
    EXPECT_EQ(ra->mesh()->vertices().front().color.a, 255);
    // The group's parts are joined in the order of the text, so the last vertex belongs to the
    // cylinder.
    EXPECT_EQ(ra->mesh()->vertices().back().color.a, 0);

    // Painting one copy gives it its own material; the other keeps the template's.
    ra->material()->SetColor("_MaskedColor", Color(0, 0, 1));
    // After material() has made the copy, sharedMaterial() on the same renderer returns that copy,
    // so the two pointers differ.
    EXPECT_NE(ra->sharedMaterial(), rb->sharedMaterial());
    EXPECT_EQ(rb->sharedMaterial()->GetColor("_MaskedColor"), Color(1, 0, 0));
    EXPECT_EQ(ra->material()->shader(), Shader::Find("CarPaint"));

    auto* light = a->transform()->Find("Sun")->gameObject()->GetComponent<Light>();
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->intensity, 1.2f);
    auto* marks = a->transform()->Find("Marks")->gameObject()->GetComponent<SkidMarks>();
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->maxMarks, 64);
}

TEST_F(RenderTemplateTest, BadDescriptionsNameTheFileAndKey) {
    struct Case {
        const char* component;
        const char* message;
    };
    // Each message is a fragment of the full error text. The index is components[0] because the
    // loop below wraps one component at a time. The large values show why limits come first: a
    // 1024 x 1024 plane has over a million vertices, 4294967299 is 2^32 + 3 and would pass as 3 if
    // cut to 32 bits, and dashes of 1e-30 on a strip 100 long would number about 1e32.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": {"shape": "torus"}})", "components[0].mesh.shape: unknown shape \"torus\""},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "box", "radius": 2}})", "components[0].mesh.radius: unknown key"},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "cone", "segments": 2}})", "components[0].mesh.segments: expected 3 to 256"},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "strip", "points": [[0,0,0],[0,0,1]]}})", "a strip needs a \"profile\" or a \"width\""},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "group", "parts": [{"shape": "box", "size": [1, 2]}]}})",
         "components[0].mesh.parts[0].size: expected [x, y, z]"},
        {R"({"type": "MeshRenderer", "material": {"shader": "Glass"}})", "material.shader: unknown shader \"Glass\""},
        {R"({"type": "MeshRenderer", "material": {"shader": "Unlit", "_MaskedColor": [1, 0, 0]}})",
         "the shader \"Unlit\" has no property _MaskedColor"},
        {R"({"type": "Camera", "clearFlags": "Sky"})", "components[0].clearFlags: expected \"Skybox\""},
        // Numbers small in text, huge in memory or time: refused before they are built.
        {R"({"type": "MeshRenderer", "mesh": {"shape": "group", "parts": [)"
         R"({"shape": "plane", "columns": 1024, "rows": 1024}]}})",
         "more than 400000 vertices"},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "cone", "segments": 4294967299}})", "expected 3 to 256"},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "strip", "points": [[0,0,0],[0,0,100]], "width": 8,)"
         R"( "markings": [{"dash": 1e-30, "gap": 0}]}})",
         "markings[0].dash: expected 0 (solid) or at least"},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"({"name": "X", "components": [)") + c.component + "]}";
        try {
            Parse(text);
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.component;
        } catch (const Error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("Test/Car.prefab.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST_F(RenderTemplateTest, TemplatesOverTheirBoundsAreRefused) {
    std::string deep = R"({"name": "X")";
    // Opens 40 nested children below the root; the next loop closes each object and its array,
    // innermost first.
    for (int i = 0; i < 40; ++i) deep += R"(, "children": [{"name": "C")";
    for (int i = 0; i < 40; ++i) deep += "}]";
    deep += "}";
    std::string wide = R"({"name": "X", "children": [)";
    // With the root this makes 10002 objects. The comma is left out before the first one to keep
    // the JSON valid.
    for (int i = 0; i < 10001; ++i) wide += std::string(i ? "," : "") + "{}";
    wide += "]}";
    // The bracket case nests plain arrays, so the depth limit has to hold for the JSON itself and
    // not just for child objects. 1e999 is beyond the range of a double and is refused as JSON.
    const std::pair<std::string, const char*> cases[] = {
        {deep, "nested deeper than"},
        {std::string(200, '[') + std::string(200, ']'), "nested deeper than"},
        {wide, "more than 10000 objects"},
        {R"({"name": "X", "layer": 4000})", "expected a layer from 0 to 31"},
        {R"({"name": "X", "transform": {"position": [1e999, 0, 0]}})", "not valid JSON"},
    };
    for (const auto& [text, message] : cases) {
        try {
            Parse(text);
            // Cut to 60 characters because the wide text alone runs to about 30,000.
            ADD_FAILURE() << "accepted " << text.substr(0, 60);
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(RenderTemplateTest, NamedMaterialsAreSharedAcrossTemplates) {
    auto road = Parse(R"({"components": [{"type": "MeshRenderer", "mesh": {"shape": "strip", "width": 16,
        "bezier": [[0,0,0],[0,0,10],[0,0,20],[0,0,30]], "samples": 4,
        "markings": [{"offset": 0, "width": 0.2, "dash": 3, "gap": 2}]},
        "material": {"shared": "Terrain", "color": [0.2, 0.6, 0.2]}}]})");
    // Gives the material as a bare name, so it picks up the "Terrain" that the road's text has
    // already defined with its colour.
    auto rock = Parse(R"({"components": [{"type": "MeshRenderer", "mesh": {"shape": "octahedron"}, "material": "Terrain"}]})");
    auto* r1 = road->Instantiate()->GetComponent<MeshRenderer>();
    auto* r2 = rock->Instantiate()->GetComponent<MeshRenderer>();
    EXPECT_EQ(r1->sharedMaterial(), r2->sharedMaterial());
    EXPECT_EQ(r1->sharedMaterial(), Material::Shared("Terrain"));
    EXPECT_EQ(r1->sharedMaterial()->color(), Color(0.2f, 0.6f, 0.2f));
    // An ambience preset recolouring the shared material recolours both.
    Material::Shared("Terrain")->setColor(Color(0.5f, 0.4f, 0.3f));
    EXPECT_EQ(r2->sharedMaterial()->color(), Color(0.5f, 0.4f, 0.3f));
    // Four samples at two triangles a piece make 8 for the bare strip; a higher count shows that
    // the dashed marking added geometry.
    EXPECT_GT(r1->mesh()->triangleCount(), 8);
}

// Road pieces are curves laid end to end: a curve's strip ends square to the curve's own direction
// (not to its last chord, which left a wedge of ground showing at every bend's joint) and runs a
// hair past both ends, so the pieces overlap instead of leaving a seam.
TEST_F(RenderTemplateTest, ACurvedStripEndsSquareToTheCurveAndOverlapsItsNeighbours) {
    // A quarter turn: leaves the origin along +z, arrives at (10, 0, 10) along +x.
    auto bend = Parse(R"({"components": [{"type": "MeshRenderer", "mesh": {"shape": "strip", "width": 16,
        "bezier": [[0,0,0],[0,0,5.5],[4.5,0,10],[10,0,10]], "samples": 6}}]})");
    auto mesh = bend->Instantiate()->GetComponent<MeshRenderer>()->mesh();
    int first = 0, last = 0;
    // The 0.2 bands are meant to catch just the end rows. The turn's radius is about 10 and the
    // half width 8, so the inner edge runs 2 from the centre; one sixth of the turn along, it is
    // already about 0.5 from the end line. Vertices in a band must all lie 0.05 beyond the curve's
    // end, which makes that end both straight and overlapping.
    for (const auto& v : mesh->vertices()) {
        if (v.position.z < 0.2f) {
            ++first;
            EXPECT_NEAR(v.position.z, -0.05f, 1e-4f) << "x " << v.position.x;
        }
        if (v.position.x > 9.8f) {
            ++last;
            EXPECT_NEAR(v.position.x, 10.05f, 1e-4f) << "z " << v.position.z;
        }
    }
    // An end row needs at least its two edge vertices; without these counts the loop would pass on
    // a mesh with no vertices near the ends.
    EXPECT_GE(first, 2);
    EXPECT_GE(last, 2);
}

TEST_F(RenderTemplateTest, SceneRenderSettingsApplyWhenEnabled) {
    auto t = Parse(R"({"components": [{"type": "SceneRenderSettings", "fog": true, "fogColor": [1, 0, 0],
        "fogStart": 10, "fogEnd": 20, "ambientLight": [0.1, 0.2, 0.3], "skyTopColor": [0, 0, 1]}]})");
    // Instantiating is enough to apply the settings: no frame is run, and the values are read back
    // from the global RenderSettings.
    t->Instantiate();
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), Color(1, 0, 0));
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 10);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 20);
    EXPECT_EQ(RenderSettings::ambientLight(), Color(0.1f, 0.2f, 0.3f));
    // The sky colour is not a plain setting: it arrives as a property of the skybox material.
    EXPECT_EQ(RenderSettings::skybox()->GetColor("_TopColor"), Color(0, 0, 1));
}
