#include "engine/platform/web/WebPlatform.h"

#include <algorithm>
#include <emscripten.h>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/WorkerPool.h"

namespace engine::web {

namespace {

class HapticsWeb : public Haptics {
public:
    void Play(HapticPattern pattern) override {
        // A double buzz warns; a tick answers a light hit. Browsers without a motor ignore it.
        int warning = pattern == HapticPattern::Warning ? 1 : 0;
        EM_ASM(
            {
                if (navigator.vibrate) navigator.vibrate($0 ? [ 60, 50, 60 ] : 12);
            },
            warning);
    }
};

// The browser's back button (and Escape, which SDL reports itself) is the phone's back key: a press
// lasts one frame, as a key press does.
class BackButton : public EngineSystem {
public:
    void BeforeUpdate() override {
        if (m_down) Input::KeyUp(Key::Escape);
        m_down = m_pending;
        if (m_pending) Input::KeyDown(Key::Escape);
        m_pending = false;
    }
    void Press() { m_pending = true; }

private:
    bool m_pending = false;
    bool m_down = false;
};

BackButton& Back() {
    static BackButton back;
    return back;
}

// Safe-area insets of the page (CSS env(safe-area-inset-*)), in canvas pixels: top, bottom, left, right.
EM_JS(void, drift_web_safe_area, (float* out), {
    var inset = Module.driftSafeArea ? Module.driftSafeArea() : [ 0, 0, 0, 0 ];
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = inset[i];
});

void FollowSafeArea() {
    float inset[4] = {0, 0, 0, 0};
    drift_web_safe_area(inset);
    float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    float left = std::clamp(inset[2], 0.f, w), right = std::clamp(inset[3], 0.f, w - left);
    float bottom = std::clamp(inset[1], 0.f, h), top = std::clamp(inset[0], 0.f, h - bottom);
    Input::SetSafeArea({left, bottom, w - left - right, h - bottom - top});
}

struct Loop {
    double last = 0;
    double due = 0; // when the next frame may run under the frame-rate cap
    long frames = 0;
    bool stopped = false;
    bool keepAwake = false;
};
Loop g_loop;

void Stop(Application& app, const char* why) {
    g_loop.stopped = true;
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.driftKeepAwake) Module.driftKeepAwake(false); });
    try {
        app.Shutdown();
    } catch (...) {
        LogCurrentException("Shutdown failed: ");
    }
    EM_ASM({ if (Module.driftStopped) Module.driftStopped(UTF8ToString($0)); }, why);
}

// Whether this animation frame runs a game frame: a 120 Hz screen offers twice the frames the
// design data's cap asks for. Frames are due a budget apart; one that comes a little early (the
// display's own rhythm jitters) still runs, a late one does not make the next one wait.
bool FrameDue(double now, int targetFrameRate) {
    if (targetFrameRate <= 0 || g_loop.frames == 0) {
        g_loop.due = now;
        return true;
    }
    const double budget = 1.0 / targetFrameRate, early = 0.002;
    if (now < g_loop.due - early) return false;
    g_loop.due = now - g_loop.due > budget ? now + budget : g_loop.due + budget;
    return true;
}

// The page keeps the screen on while the game asks it never to sleep (the start state does).
void FollowSleepTimeout(const Application& app) {
    bool awake = app.sleepTimeout() == -1;
    if (awake == g_loop.keepAwake) return;
    g_loop.keepAwake = awake;
    EM_ASM({ if (Module.driftKeepAwake) Module.driftKeepAwake(!!$0); }, awake ? 1 : 0);
}

void Tick(void* arg) {
    auto& app = *static_cast<Application*>(arg);
    if (g_loop.stopped) return;
    double now = emscripten_get_now() / 1000.0;
    if (!FrameDue(now, app.targetFrameRate())) return;
    double dt = g_loop.frames == 0 ? 1.0 / 60.0 : std::clamp(now - g_loop.last, 1e-4, 0.1);
    g_loop.last = now;
    try {
        FollowSafeArea();
        app.Frame(dt);
        FollowSleepTimeout(app);
        WorkerPool::Shared().RunQueuedJobs();
    } catch (...) {
        LogCurrentException("Fatal: ");
        Stop(app, "error");
        return;
    }
    if (++g_loop.frames == 1) EM_ASM({ if (Module.driftFirstFrame) Module.driftFirstFrame(); });
    if (app.quitRequested()) Stop(app, "quit");
}

} // namespace

void Install() { Haptics::SetCurrent(std::make_unique<HapticsWeb>()); }

void RunBrowserLoop(Application& app) {
    app.AddSystem(&Back());
    // 0: the browser's animation frames, at the display's own rate.
    emscripten_set_main_loop_arg(Tick, &app, 0, 1);
    __builtin_unreachable();
}

bool OpenUrlInNewTab(const char* url) {
    // With "noopener" open() gives null even when the tab opened, so there is nothing to check.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url);
    return true;
}

} // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void drift_web_back() { engine::web::Back().Press(); }
