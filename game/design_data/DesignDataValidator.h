#pragma once
// Checks a design document for everything the game relies on (ids that resolve, track ranges without holes,
// lists the formulas need, templates that exist) so a designer sees each problem with its JSON path before
// the game does something undefined with it. Used by `driftrails-tool validate-data` and the tests.
#include "game/design_data/DesignRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace drift {

enum class DesignDataSeverity { Error, Warning };

struct DesignDataProblem {
    std::string path; // "cars[2].defaultColorId"; empty for the document as a whole
    DesignDataSeverity severity = DesignDataSeverity::Error;
    std::string text;
    int line = 0; // set for syntax errors only
    int column = 0;
};

class DesignDataValidator {
public:
    // Templates are looked up as <assetsDir>/<resource path>.prefab.json; an empty assetsDir skips that
    // check.
    explicit DesignDataValidator(std::string assetsDir = {});

    // Parses and checks a whole document: syntax, key types, unknown keys, then ValidateRecords.
    std::vector<DesignDataProblem> ValidateText(std::string_view text) const;
    std::vector<DesignDataProblem> ValidateRecords(const JSONDataHolder& data) const;

    static bool HasErrors(const std::vector<DesignDataProblem>& problems);
    // Why the game could not play a single race with this document (no cars, no road pieces, no track
    // settings), or empty. The game refuses such a document at start-up; the checks above say more.
    static std::string NothingToRaceOn(const JSONDataHolder& data);
    static const char* SeverityName(DesignDataSeverity severity);
    // Every template path the document names, in document order, each once.
    static std::vector<std::string> ReferencedTemplates(const JSONDataHolder& data);
    // A resource path stays inside assets/: not absolute, no "..", no backslash.
    static bool IsSafeResourcePath(std::string_view path);

private:
    std::string assetsDir;
};

} // namespace drift
