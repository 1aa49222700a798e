#include "engine/render/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
// The GL driver (".../dri/*_dri.so") stays mapped until the process ends instead of being unloaded at
// SDL's tear-down. The driver keeps one allocation for the whole process; with the driver still mapped
// the leak checker can name it, and its one suppression (tests/sanitizers/lsan.supp) applies.
void KeepGlDriverLoaded() {
#ifndef __EMSCRIPTEN__ // a browser has no driver library to hold on to
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos && name.find("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const auto& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
} // namespace


namespace {
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Mouse events SDL makes up from touches: the browser build takes the fingers themselves instead.
bool FromTouch(Uint32 which) {
#ifdef __EMSCRIPTEN__
    return which == SDL_TOUCH_MOUSEID;
#else
    (void)which;
    return false;
#endif
}

Key MapKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    default: return Key::Unknown;
    }
}

SDL_Keycode ToSdl(Key k) {
    switch (k) {
    case Key::Escape: return SDLK_ESCAPE;
    case Key::F7: return SDLK_F7;
    case Key::F8: return SDLK_F8;
    case Key::Space: return SDLK_SPACE;
    case Key::Return: return SDLK_RETURN;
    case Key::Left: return SDLK_LEFT;
    case Key::Right: return SDLK_RIGHT;
    case Key::Up: return SDLK_UP;
    case Key::Down: return SDLK_DOWN;
    default: return SDLK_UNKNOWN;
    }
}
} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const Options& o) {
#ifdef __EMSCRIPTEN__
    (void)HasDisplay; // the page's canvas is the display
    if (false) {
#else
    if (!HasDisplay()) {
#endif
        // An explicit SDL_VIDEODRIVER in the environment still wins over this hint.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_NORMAL);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Cannot start the video system: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    std::unique_ptr<SdlWindow> w(new SdlWindow());
    // High DPI: the frame is drawn at the screen's own pixels (the drawable size), not at the
    // window's logical size; the interface scales with the drawable, so text stays crisp.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    w->m_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   flags);
    if (!w->m_window) {
        Log::Error(std::string("Cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        Log::Error(std::string("Cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
        SDL_DestroyWindow(w->m_window);
        w->m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    KeepGlDriverLoaded();
    GlContextCreated();
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->m_driver = driver ? driver : "?";
    w->m_glVersion = version ? version : "?";
    w->m_glRenderer = renderer ? renderer : "?";
    if (w->m_glVersion.rfind("OpenGL ES 3", 0) != 0) {
        Log::Error("Cannot render: the context is \"" + w->m_glVersion + "\", OpenGL ES 3 is needed");
        return nullptr; // the destructor releases the context and the window
    }
    w->SetVSync(o.vsync);
    w->UpdateSize();
    Log::Info("Window " + std::to_string(w->m_width) + "x" + std::to_string(w->m_height) + " (video driver " +
              w->m_driver + "), " + w->m_glVersion + " on " + w->m_glRenderer);
    return w;
}

SdlWindow::~SdlWindow() {
    if (m_context) {
        SDL_GL_MakeCurrent(m_window, m_context);
        // The renderer's GPU objects go while their context is still there.
        RenderSystem& rs = RenderSystem::Get();
        if (rs.window() == this || rs.window() == nullptr) {
            rs.SetBackend(nullptr);
            rs.SetWindow(nullptr);
        }
        GlContextDestroyed();
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::SetVSync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

void SdlWindow::UpdateSize() {
    SDL_GetWindowSize(m_window, &m_windowWidth, &m_windowHeight);
    SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_windowWidth;
        m_height = m_windowHeight;
    }
}

bool SdlWindow::PollEvents() {
    bool open = true;
    auto toPixels = [this](int x, int y) {
        // SDL counts rows from the top in window units; Input wants pixels from the bottom.
        float sx = m_windowWidth > 0 ? float(m_width) / float(m_windowWidth) : 1.f;
        float sy = m_windowHeight > 0 ? float(m_height) / float(m_windowHeight) : 1.f;
        return Vector2{float(x) * sx, float(m_height - 1) - float(y) * sy};
    };
    m_lostFocusThisPoll = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_FOCUS_GAINED: m_focus = true; break;
            // A page hidden in a browser gets no frames: its blur and focus arrive together when it
            // shows again, and the loss must still be seen.
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_FOCUS_LOST: m_focus = false, m_lostFocusThisPoll = true; break;
            case SDL_WINDOWEVENT_CLOSE: open = false; break;
            default: break;
            }
            break;
#ifdef __EMSCRIPTEN__
        // On a phone the finger is the pointer: the first finger down drives it until it lifts.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vector2 at{e.tfinger.x * float(m_width), float(m_height - 1) - e.tfinger.y * float(m_height)};
            if (e.type == SDL_FINGERDOWN && !m_finger) {
                m_finger = e.tfinger.fingerId;
                Input::PointerDown(at);
            } else if (m_finger && *m_finger == e.tfinger.fingerId) {
                if (e.type == SDL_FINGERUP) {
                    Input::PointerUp(at);
                    m_finger.reset();
                } else {
                    Input::PointerMove(at);
                }
            }
            break;
        }
#endif
        case SDL_MOUSEBUTTONDOWN:
            if (FromTouch(e.button.which)) break;
            if (e.button.button == SDL_BUTTON_LEFT) Input::PointerDown(toPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (FromTouch(e.button.which)) break;
            if (e.button.button == SDL_BUTTON_LEFT) Input::PointerUp(toPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (FromTouch(e.motion.which)) break;
            Input::PointerMove(toPixels(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat)
                if (Key k = MapKey(e.key.keysym.sym); k != Key::Unknown) Input::KeyDown(k);
            break;
        case SDL_KEYUP:
            if (Key k = MapKey(e.key.keysym.sym); k != Key::Unknown) Input::KeyUp(k);
            break;
        default: break;
        }
    }
    return open;
}

void SdlWindow::Present() {
    RenderSystem::Get().BeforePresent();
    SDL_GL_SwapWindow(m_window);
    // A swap that shows nothing (the offscreen driver) flushes nothing either: the software
    // rasteriser then keeps every frame's commands queued, about 70 MB of them. Hand them over.
    glFlush();
}

bool SdlWindow::PushMouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(m_window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool SdlWindow::PushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(m_window);
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool SdlWindow::PushKey(Key key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(m_window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = ToSdl(key);
    return SDL_PushEvent(&e) == 1;
}

} // namespace engine
