/*
 * Loads the configuration resource once and keeps it for the process. Get fills the cache on first
 * use through Read, which starts from the defaults and lays the text's values over them; Set and
 * Reset replace or drop the kept object. Both destroy the old one, so a reference from Get must
 * not be held across them.
 */
#include "game/services/GameConfig.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/design_data/JsonFieldReader.h"
#include "game/services/ResHelper.h"

namespace drift {

namespace {
std::unique_ptr<GameConfig>& Loaded() {
    static std::unique_ptr<GameConfig> config;
    return config;
}
} // namespace

GameConfig GameConfig::Read(std::string_view text) {
    GameConfig config;
    nlohmann::json json;
    JsonTextError error;
    if (!ParseJsonText(text, json, error)) {
        engine::Log::Error(std::string("Cannot read ") + CONFIG_RESOURCE + ": " + error.message);
        return config;
    }
    if (!json.is_object()) {
        engine::Log::Error(std::string("Cannot read ") + CONFIG_RESOURCE + ": not a JSON object");
        return config;
    }
    JsonFieldReader reader(CONFIG_RESOURCE);
    reader.Field(json, "consentHost", config.consentHost, "");
    reader.Field(json, "consentTimeoutSeconds", config.consentTimeoutSeconds, "");
    reader.Field(json, "trackNumLeaderboardId", config.trackNumLeaderboardId, "");
    reader.Field(json, "servicesUrl", config.servicesUrl, "");
    // The negated test catches NaN along with 0 and negative values: -1 becomes 3, while 0.5
    // stays.
    if (!(config.consentTimeoutSeconds > 0)) {
        engine::Log::Warning("config: consentTimeoutSeconds must be above 0, using 3");
        config.consentTimeoutSeconds = 3;
    }
    return config;
}

const GameConfig& GameConfig::Get() {
    auto& loaded = Loaded();
    if (!loaded) {
        auto text = ResHelper::Load<TextAsset>(CONFIG_RESOURCE);
        if (!text) engine::Log::Warning(std::string("No ") + CONFIG_RESOURCE + " resource: using the built-in values");
        // The defaults are cached too, so a missing resource is looked up and logged once, not on
        // each call.
        loaded = std::make_unique<GameConfig>(text ? Read(text->text) : GameConfig{});
    }
    return *loaded;
}

void GameConfig::Set(GameConfig config) { Loaded() = std::make_unique<GameConfig>(std::move(config)); }

void GameConfig::Reset() { Loaded().reset(); }

} // namespace drift
