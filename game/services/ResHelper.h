#pragma once
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Template;
}

namespace drift {

// A text resource (design data, language texts).
struct TextAsset {
    std::string text;
};

// The one way the game loads content by resource path. None when there is nothing usable there;
// each caller decides what a missing resource means. `extension` is accepted and ignored.
class ResHelper {
public:
    template <class T> static std::shared_ptr<const T> Load(const std::string& resourceName, const std::string& extension = {});
};

template <>
std::shared_ptr<const engine::Template> ResHelper::Load<engine::Template>(const std::string& resourceName,
                                                                          const std::string& extension);
template <>
std::shared_ptr<const TextAsset> ResHelper::Load<TextAsset>(const std::string& resourceName, const std::string& extension);

} // namespace drift
