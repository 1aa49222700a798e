/*
 * Declares a localised text that holds on to its parameters, so each redraw can fill them in
 * again.
 */
#pragma once
#include <string>
#include <vector>

#include "game/ui/TextLocalization.h"

namespace drift {

// A localised text with positional parameters {0}, {1}, ... filled in.
class TextLocalizationWithParams : public TextLocalization {
public:
    // Element 0 fills {0}, element 1 fills {1}, and so on.
    std::vector<std::string> parameters;

    void SetParams(const std::string& param);
    void SetParams(const std::string& param1, const std::string& param2);
    void SetParams(const std::string& param1, const std::string& param2, const std::string& param3);
    // The other overloads end here; the new list replaces the old one as a whole.
    void SetParams(const std::vector<std::string>& newParams);
    void ApplyLocalization() override;

    static void Register();
};

} // namespace drift
