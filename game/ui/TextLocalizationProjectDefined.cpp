/*
 * Draws its text just as TextLocalization does, from key alone, since ApplyLocalization passes
 * straight to the base; the alternative keys are registered here as fields beside it.
 */
#include "game/ui/TextLocalizationProjectDefined.h"

#include "engine/content/ComponentRegistry.h"

namespace drift {

void TextLocalizationProjectDefined::ApplyLocalization() { TextLocalization::ApplyLocalization(); }

void TextLocalizationProjectDefined::Register() {
    engine::ComponentRegistry::Get()
        .Add<TextLocalizationProjectDefined>("TextLocalizationProjectDefined")
        .Inherit("TextLocalization")
        .Field("alternativeKey1", &TextLocalizationProjectDefined::alternativeKey1)
        .Field("alternativeKey2", &TextLocalizationProjectDefined::alternativeKey2);
}

} // namespace drift
