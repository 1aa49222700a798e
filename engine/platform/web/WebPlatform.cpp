#include "engine/platform/web/WebPlatform.h"

#include <algorithm>
#include <emscripten.h>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"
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

// The page's clipboard. Writing needs the tap that asked for it (the page still has its user
// activation in the frame that handles the tap); reading is a promise the browser may hold while it
// asks the player, answered in the frame after it settles.
class ClipboardWeb : public Clipboard, public EngineSystem {
public:
    bool SetText(const std::string& text) override {
        return EM_ASM_INT(
                   {
                       var text = UTF8ToString($0);
                       if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
                       navigator.clipboard.writeText(text).catch(function(e) { console.warn("clipboard write: " + e); });
                       return 1;
                   },
                   text.c_str()) != 0;
    }
    void RequestText(TextCallback done) override {
        m_waiting.push_back(std::move(done));
        EM_ASM({
            function answer(text) {
                if (text === null) return _drift_web_clipboard_text(0);
                var length = lengthBytesUTF8(text) + 1;
                var data = _malloc(length);
                stringToUTF8(text, data, length);
                _drift_web_clipboard_text(data);
                _free(data);
            }
            if (!navigator.clipboard || !navigator.clipboard.readText) return answer(null);
            navigator.clipboard.readText().then(answer, function(e) {
                console.warn("clipboard read: " + e);
                answer(null);
            });
        });
    }
    void Answer(std::optional<std::string> text) { m_answers.push_back(std::move(text)); }
    void BeforeUpdate() override {
        while (!m_answers.empty() && !m_waiting.empty()) {
            TextCallback done = std::move(m_waiting.front());
            m_waiting.pop_front();
            std::optional<std::string> text = std::move(m_answers.front());
            m_answers.pop_front();
            if (done) done(std::move(text));
        }
    }

private:
    std::deque<TextCallback> m_waiting;
    std::deque<std::optional<std::string>> m_answers;
};

ClipboardWeb* g_clipboard = nullptr;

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
    double dt = g_loop.frames == 0 ? 1.0 / 60.0 : app.MeasuredDelta(now - g_loop.last);
    g_loop.last = now;
    dt = app.FrameClockDelta(dt);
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

void Install() {
    Haptics::SetCurrent(std::make_unique<HapticsWeb>());
    auto clipboard = std::make_unique<ClipboardWeb>();
    g_clipboard = clipboard.get();
    Clipboard::SetCurrent(std::move(clipboard));
}

void RunBrowserLoop(Application& app) {
    app.AddSystem(&Back());
    if (g_clipboard) app.AddSystem(g_clipboard);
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

// The clipboard's text (null when it could not be read), for the oldest paste waiting.
extern "C" EMSCRIPTEN_KEEPALIVE void drift_web_clipboard_text(const char* text) {
    if (!engine::web::g_clipboard) return;
    engine::web::g_clipboard->Answer(text ? std::optional<std::string>(text) : std::nullopt);
}
