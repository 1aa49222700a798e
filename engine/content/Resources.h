#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Template;

// Content by resource path ("ResAB/Props/Gem", "DB/dictionaries"): a file under the assets root
// with a known extension. Paths come from stored records too, so anything that could leave the root
// (absolute, "..", backslashes) is refused and logged.
class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // Empty when the path is acceptable, otherwise why it is refused.
    static std::string CheckPath(std::string_view resourcePath);
    // The file for a resource path and one of the extensions, if it exists; refusals are logged.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                        std::initializer_list<std::string_view> extensions);

    // Text resources: "<path>.json", then "<path>.txt", then the path itself when it has an extension.
    static std::optional<std::string> LoadText(std::string_view resourcePath);
    // Object templates ("<path>.prefab.json"), parsed once and shared. None when missing; a malformed
    // template throws engine::Error naming the file and key.
    static std::shared_ptr<const Template> LoadTemplate(std::string_view resourcePath);
    static void ClearCache();
    // Changes whenever cached content is dropped (ClearCache, SetRoot): caches built from content
    // elsewhere compare it to know they are stale.
    static unsigned cacheGeneration();
};

} // namespace engine
