// driftrails-tool: the designer's command-line tools.
#include "game/design_data/DesignDataValidator.h"
#include "BalanceCommand.h"
#include "ReplayCommand.h"
#include "TrackMapCommand.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zero also covers a request for help and a document that has only warnings.
constexpr int EXIT_CLEAN = 0;
constexpr int EXIT_PROBLEMS = 1;
// For a command line that cannot be acted on, kept apart from problems found while doing the work.
constexpr int EXIT_USAGE = 2;

const char* USAGE =
    "usage: driftrails-tool <command> [options]\n"
    "\n"
    "commands:\n"
    "  validate-data [FILE] [--assets DIR]\n"
    "      Checks a design document (default: <assets>/DB/dictionaries.json) and prints every problem with\n"
    "      its JSON path. Templates are looked up under the assets folder (--assets DIR, default the\n"
    "      source tree's assets/). Exit code 0 when there are no errors (warnings allowed), 1 otherwise.\n"
    "  track-map --track N [--seed S] [--assets DIR] --out FILE.png\n"
    "      Draws the generated track N from above (no save is touched).\n"
    "  balance [--tracks A-B] [--races N] [--car ID] [--upgrades E,W,T] [--skill S] [--seed S] [--jobs N]\n"
    "          [--dictionaries FILE] [--out DIR] [--campaign N]\n"
    "      Plays autopiloted races headless and prints a balance table per track (also CSV and a chart).\n"
    "  replay show FILE | replay pack JSON OUT\n"
    "      Prints a replay as readable JSON (header, summary, inputs), or writes one from such JSON (a packed\n"
    "      file is checked like a recorded one; edit replays this way).\n"
    "\n"
    "options:\n"
    "  --help    show this text\n";

// Returns the exit code so that callers can complain and leave in one statement. An empty
// complaint prints the usage alone.
int Usage(const std::string& complaint) {
    if (!complaint.empty()) std::cerr << "driftrails-tool: " << complaint << "\n\n";
    std::cerr << USAGE;
    return EXIT_USAGE;
}

// `text` is assigned only on success. An empty file counts as read: inserting nothing sets the
// fail bit of `s`, not of `in`, so the result is true with an empty text.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    text = s.str();
    return true;
}

// Takes the arguments after the command name. Parsing stops at the first help option or mistake,
// before any file is opened.
int ValidateData(const std::vector<std::string>& args) {
    std::string assets = DRIFT_SOURCE_ASSETS;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return EXIT_CLEAN;
        } else if (a == "--assets") {
            if (i + 1 >= args.size()) return Usage("--assets needs a folder");
            // Steps past the value too, or the next turn of the loop would take the folder for
            // FILE.
            assets = args[++i];
        } else if (a.rfind("--assets=", 0) == 0) {
            // 9 is the length of `--assets=`, so `--assets=data` gives `data`.
            assets = a.substr(9);
        } else if (!a.empty() && a[0] == '-') {
            // Must stay below the known options, since they start with a dash too.
            return Usage("unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage("validate-data takes one FILE, got another: " + a);
        }
    }
    // Filled in after the loop so that `--assets` counts wherever it stands: `--assets data` alone
    // checks `data/DB/dictionaries.json`.
    if (file.empty()) file = assets + "/DB/dictionaries.json";

    std::string text;
    if (!ReadFile(file, text)) {
        std::cout << file << ": error: cannot read the file\n";
        return EXIT_PROBLEMS;
    }
    auto problems = drift::DesignDataValidator(assets).ValidateText(text);
    int errors = 0, warnings = 0;
    // The conditional picks which counter to increment; whatever is not an Error counts as a
    // warning.
    for (const auto& p : problems) {
        (p.severity == drift::DesignDataSeverity::Error ? errors : warnings)++;
        std::cout << file;
        // A line of 0 or less means no known position, and the prefix is then the file name alone;
        // otherwise it reads like `FILE:12:5`.
        if (p.line > 0) std::cout << ':' << p.line << ':' << p.column;
        std::cout << ": " << drift::DesignDataValidator::SeverityName(p.severity) << ": ";
        if (!p.path.empty()) std::cout << p.path << ": ";
        std::cout << p.text << '\n';
    }
    // Two warnings and no errors end as `OK, 0 errors, 2 warnings`; a single error gives `1 error,
    // 0 warnings`.
    std::cout << file << ": " << (errors == 0 ? "OK, " : "") << errors
              << (errors == 1 ? " error, " : " errors, ") << warnings
              << (warnings == 1 ? " warning" : " warnings") << '\n';
    return errors == 0 ? EXIT_CLEAN : EXIT_PROBLEMS;
}

} // namespace

int main(int argc, char** argv) {
    // The handlers share one signature and return the process exit code, so a new command needs an
    // entry here and its text in USAGE.
    const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
        {"validate-data", ValidateData},
        {"track-map", TrackMapCommand},
        {"balance", BalanceCommand},
        {"replay", ReplayCommand},
    };
    if (argc < 2) return Usage("no command given");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << USAGE;
        return EXIT_CLEAN;
    }
    auto it = commands.find(command);
    if (it == commands.end()) return Usage("unknown command " + command);
    // No input may abort the tool: whatever a command could not handle is one error line.
    try {
        // Drops the program and command names: `driftrails-tool replay show a` passes `show` and
        // `a`. The argc check above keeps `argv + 2` within range; with no further arguments the
        // list is empty.
        return it->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::cout << "driftrails-tool: error: " << e.what() << '\n';
    } catch (...) {
        std::cout << "driftrails-tool: error: unknown failure\n";
    }
    // Reached only after a caught exception, as the try block returns the command's own code.
    return EXIT_PROBLEMS;
}
