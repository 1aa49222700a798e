/*
 * Carries text to and from the desktop through SDL; a read calls its callback before RequestText
 * returns, not later.
 */
#include "engine/render/SdlClipboard.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace engine {

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning(std::string("Clipboard: the text could not be copied: ") + SDL_GetError());
    return false;
}

void SdlClipboard::RequestText(TextCallback done) {
    if (!done) return;
    if (!SDL_HasClipboardText()) return done(std::nullopt);
    char* text = SDL_GetClipboardText(); // SDL's copy, ours to free
    std::optional<std::string> result;
    // Null or empty text leaves the result unset, so the callback gets nullopt.
    if (text && *text) result = std::string(text);
    SDL_free(text);
    done(std::move(result));
}

} // namespace engine
