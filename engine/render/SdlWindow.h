#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/input/Input.h"
#include "engine/platform/PlatformWindow.h"

struct SDL_Window;

namespace engine {

// The desktop window: SDL2 with an OpenGL ES 3.0 context, feeding Input (the mouse is touch 0,
// keys, window size and focus). With no display (neither DISPLAY nor WAYLAND_DISPLAY) it uses
// SDL's offscreen driver, so screenshots and visual tests need no X server.
class SdlWindow : public PlatformWindow {
public:
    struct Options {
        std::string title = "Drift Rails";
        int width = 540, height = 960;
        bool resizable = true;
        bool vsync = false; // the application caps the frame rate itself
    };

    // Null, with the reason logged, when SDL, the window or the GL ES 3 context cannot be made.
    static std::unique_ptr<SdlWindow> Create(const Options& options);
    ~SdlWindow() override;

    bool PollEvents() override;
    void Present() override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // False for a frame in which the focus went, even when it came back within the same frame.
    bool hasFocus() const override { return m_focus && !m_lostFocusThisPoll; }

    bool SetVSync(bool on);
    const std::string& videoDriver() const { return m_driver; }
    const std::string& glVersion() const { return m_glVersion; }
    const std::string& glRenderer() const { return m_glRenderer; }

    // Synthetic events through SDL's own queue, read by the next PollEvents (input tests).
    // Coordinates are window pixels from the top-left, as SDL reports them.
    bool PushMouseButton(int x, int y, bool down);
    bool PushMouseMotion(int x, int y);
    bool PushKey(Key key, bool down);

private:
    SdlWindow() = default;
    void UpdateSize();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width = 0, m_height = 0;
    int m_windowWidth = 0, m_windowHeight = 0;
    bool m_focus = true;
    bool m_lostFocusThisPoll = false;
    std::optional<long long> m_finger; // the finger that is the pointer (browser build)
    std::string m_driver, m_glVersion, m_glRenderer;
};

} // namespace engine
