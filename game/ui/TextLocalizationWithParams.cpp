/*
 * Fills positional parameters into a translated text. Every SetParams overload stores its values
 * in parameters and redraws through ApplyLocalization. The base class calls the same override on a
 * language change, so the stored values are put into the new translation without the owner setting
 * them again.
 */
#include "game/ui/TextLocalizationWithParams.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/ExtensionsCommon.h"
#include "game/util/Format.h"

namespace drift {

// The vector type is spelled out to reach the list overload; a bare {param} would pick this string
// overload again and recurse without end.
void TextLocalizationWithParams::SetParams(const std::string& param) { SetParams(std::vector<std::string>{param}); }

void TextLocalizationWithParams::SetParams(const std::string& param1, const std::string& param2) {
    SetParams(std::vector<std::string>{param1, param2});
}

void TextLocalizationWithParams::SetParams(const std::string& param1, const std::string& param2,
                                           const std::string& param3) {
    SetParams(std::vector<std::string>{param1, param2, param3});
}

void TextLocalizationWithParams::SetParams(const std::vector<std::string>& newParams) {
    // Stored before drawing and kept even without a widget, so a later redraw can still use them.
    parameters = newParams;
    ApplyLocalization();
}

void TextLocalizationWithParams::ApplyLocalization() {
    engine::Text* widget = Widget();
    if (!widget) return;
    std::string text = LocalizationManager::GetLocale(key);
    // Without parameters the text skips formatting, so a "{0}" in it is shown as written.
    if (!parameters.empty()) {
        std::vector<FormatArg> args(parameters.begin(), parameters.end());
        try {
            text = FormatList(text, args);
        } catch (const FormatError&) {
            // FormatList threw before the assignment, so text still holds the unfilled
            // translation, which is then shown below.
            engine::Log::Error(Format("Cant format text {0} whith parameters.Length={1}", text, parameters.size()));
        }
    }
    // Uppercasing comes after filling, so the parameters are uppercased along with the rest.
    widget->SetText(uppercase ? ExtensionsCommon::ToUpperLocalized(text) : text);
}

void TextLocalizationWithParams::Register() {
    engine::ComponentRegistry::Get()
        .Add<TextLocalizationWithParams>("TextLocalizationWithParams")
        .Inherit("TextLocalization")
        .Field("parameters", &TextLocalizationWithParams::parameters);
}

} // namespace drift
