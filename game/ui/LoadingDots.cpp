/*
 * Rebuilds the loading text on every update from the translated string and a dot count derived
 * from time alone, so no counter is kept.
 */
#include "game/ui/LoadingDots.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/ui/LocalizationManager.h"

namespace drift {

// At 0.7 s, 3.5 truncates to 3 dots; at 0.9 s, 4.5 truncates to 4 and wraps to none.
int LoadingDots::DotsAt(float gameTime) { return int(gameTime * 0.5f * 10.f) % 4; }

void LoadingDots::Update() {
    engine::Text* text = loadingText.get();
    if (!text) return;
    text->SetText(LocalizationManager::GetLocale(loadingString) + std::string(size_t(DotsAt(engine::Time::time())), '.'));
}

void LoadingDots::Register() {
    engine::ComponentRegistry::Get()
        .Add<LoadingDots>("LoadingDots")
        .Field("loadingString", &LoadingDots::loadingString)
        .Field("loadingText", &LoadingDots::loadingText);
}

} // namespace drift
