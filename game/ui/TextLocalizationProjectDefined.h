#pragma once
#include <string>

#include "game/ui/TextLocalization.h"

namespace drift {

// A localised text that also carries the keys other builds of the project show in its place; this
// build shows `key`.
class TextLocalizationProjectDefined : public TextLocalization {
public:
    std::string alternativeKey1;
    std::string alternativeKey2;

    void ApplyLocalization() override;

    static void Register();
};

} // namespace drift
