/*
 * Turns a resource path into a shared read-only object. Template loading catches and logs whatever
 * the loader throws, while text loading tests an optional result; a null pointer means nothing
 * usable in either case.
 */
#include "game/services/ResHelper.h"

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"

namespace drift {

template <>
std::shared_ptr<const engine::Template> ResHelper::Load<engine::Template>(const std::string& resourceName,
                                                                          const std::string&) {
    try {
        return engine::Resources::LoadTemplate(resourceName);
    } catch (...) {
        // A malformed template is a content error: say which, and treat it as missing.
        engine::LogCurrentException("Cannot load template \"" + resourceName + "\": ");
        return nullptr;
    }
}

template <>
std::shared_ptr<const TextAsset> ResHelper::Load<TextAsset>(const std::string& resourceName, const std::string&) {
    auto text = engine::Resources::LoadText(resourceName);
    if (!text) return nullptr;
    // The text moves into a new TextAsset, so two loads of one path give separate objects.
    return std::make_shared<const TextAsset>(TextAsset{std::move(*text)});
}

} // namespace drift
