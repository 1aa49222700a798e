/*
 * Supplies a component that records what the overlay's widgets report, and a function that reads
 * the overlay prefab from the source tree and parses it. The loader doesn't call Register, so a
 * test has to do that itself before instantiating the template. Bound events then reach the
 * handlers, which leave counts and last values in public fields.
 */
#pragma once
// The script of data/UIOverlay.prefab.json (a sandbox-style overlay with every widget) and a
// loader for it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"

namespace uitest {

class OverlayScript : public engine::Component {
public:
    engine::Ref<engine::Text> clicksText;
    int clicks = 0, lastCard = 0;
    float slider = -1;
    int toggles = 0;
    bool toggleOn = true;

    void OnButtonClick() {
        ++clicks;
        // The label is optional: clicks still goes up when clicksText refers to nothing.
        if (auto* t = clicksText.get()) t->SetText("Clicks: " + std::to_string(clicks));
    }
    void OnSlider(float v) { slider = v; }
    void OnToggle(bool on) {
        ++toggles;
        toggleOn = on;
    }
    void OnCardClick(int n) { lastCard = n; }

    static void Register() {
        engine::ComponentRegistry::Get().Add<OverlayScript>("OverlayScript").Field("clicksText", &OverlayScript::clicksText);
        auto& b = engine::EventBindings::Get();
        b.Add<OverlayScript>("OverlayScript", "OnButtonClick", &OverlayScript::OnButtonClick);
        // The second template argument is the type of the handler's parameter.
        b.Add<OverlayScript, float>("OverlayScript", "OnSlider", &OverlayScript::OnSlider);
        b.Add<OverlayScript, bool>("OverlayScript", "OnToggle", &OverlayScript::OnToggle);
        b.Add<OverlayScript, int>("OverlayScript", "OnCardClick", &OverlayScript::OnCardClick);
    }
};

// The tests folder is looked for beside the assets folder: root/assets leads to root/tests.
inline std::shared_ptr<engine::Template> LoadOverlayTemplate() {
    // Not __FILE__: a compiler cache may make it relative to the build folder.
    auto path = std::filesystem::path(DRIFT_SOURCE_ASSETS).parent_path() / "tests/engine/ui/data/UIOverlay.prefab.json";
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return engine::Template::Parse(s.str(), "Test/UIOverlay", path.string());
}

} // namespace uitest
