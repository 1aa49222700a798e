/*
 * Turns resource paths into files under one root folder and keeps the templates parsed from them.
 * A request goes through CheckPath and Resolve before a file is opened; LoadText reads the file
 * again on each call, while LoadTemplate first looks in the shared cache. Changing the root or
 * clearing the cache empties that cache and raises the generation number under the same lock.
 */
#include "engine/content/Resources.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct ResourceState {
    std::filesystem::path root = "assets";
    std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
    unsigned generation = 0;
    std::mutex mutex;
};
ResourceState& State() {
    static ResourceState s;
    return s;
}

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

void Resources::SetRoot(std::filesystem::path root) {
    std::lock_guard lock(State().mutex);
    State().root = std::move(root);
    State().templates.clear();
    ++State().generation;
}

const std::filesystem::path& Resources::Root() { return State().root; }

std::string Resources::CheckPath(std::string_view p) {
    if (p.empty()) return "empty path";
    if (p.find('\\') != std::string_view::npos) return "backslash in path";
    if (p.find('\0') != std::string_view::npos) return "NUL in path";
    if (p.front() == '/' || p.front() == '~' || (p.size() > 1 && p[1] == ':')) return "absolute path";
    size_t start = 0;
    // Only a whole segment equal to ".." is refused: "a/../b" fails at its second segment, while
    // "a/b..c" passes. With a trailing slash, as in "a/", start reaches p.size(); substr still
    // accepts that and gives an empty last segment.
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string_view part = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return "parent directory in path";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return {};
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view resourcePath,
                                                        std::initializer_list<std::string_view> extensions) {
    if (std::string why = CheckPath(resourcePath); !why.empty()) {
        Log::Error("Refused resource path \"" + std::string(resourcePath) + "\": " + why);
        return std::nullopt;
    }
    for (std::string_view ext : extensions) {
        std::filesystem::path p = Root() / (std::string(resourcePath) + std::string(ext));
        // With the error code, a file system failure counts as no match instead of throwing, and
        // the next extension is tried.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
    auto p = Resolve(resourcePath, {".json", ".txt", ""});
    if (!p) return std::nullopt;
    return ReadFile(*p);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view resourcePath) {
    std::string key(resourcePath);
    {
        // The lock is let go before the file is read and parsed, since std::mutex would deadlock
        // if the parsing thread came back here for another template.
        std::lock_guard lock(State().mutex);
        if (auto it = State().templates.find(key); it != State().templates.end()) return it->second;
    }
    auto p = Resolve(resourcePath, {".prefab.json"});
    if (!p) return nullptr;
    auto text = ReadFile(*p);
    if (!text) return nullptr;
    auto tmpl = Template::Parse(*text, key, p->string());
    std::lock_guard lock(State().mutex);
    // A missing file or a parse error leaves no entry, so the next request looks at the disk
    // again.
    State().templates[key] = tmpl;
    return tmpl;
}

void Resources::ClearCache() {
    std::lock_guard lock(State().mutex);
    State().templates.clear();
    ++State().generation;
}

unsigned Resources::cacheGeneration() {
    std::lock_guard lock(State().mutex);
    return State().generation;
}

} // namespace engine
