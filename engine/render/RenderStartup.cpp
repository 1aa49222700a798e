/*
 * Connects the single RenderSystem to an application, either with a window and a GL backend or
 * with neither. Both ways replace the backend and the window pointer before the system is added to
 * the application.
 */
#include "engine/render/RenderStartup.h"

#include "engine/platform/Application.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlClipboard.h"
#include "engine/render/SdlWindow.h"

namespace engine {

bool StartDesktopRendering(Application& app, int width, int height) {
    SdlWindow::Options o;
    o.width = width;
    o.height = height;
    auto window = SdlWindow::Create(o);
    if (!window) return false;
    RenderSystem& rs = RenderSystem::Get();
    rs.SetBackend(CreateGlBackend());
    // The RenderSystem only borrows the window, so it takes the plain pointer here, before the
    // move below empties `window`.
    rs.SetWindow(window.get());
    app.SetWindow(std::move(window));
    app.AddSystem(&rs);
#ifndef __EMSCRIPTEN__
    // In a browser the page's clipboard (installed with the application) stays.
    Clipboard::SetCurrent(std::make_unique<SdlClipboard>());
#endif
    return true;
}

void StartHeadlessRendering(Application& app) {
    RenderSystem& rs = RenderSystem::Get();
    rs.SetBackend(nullptr);
    rs.SetWindow(nullptr);
    app.AddSystem(&rs);
}

} // namespace engine
