/*
 * Keeps one process-wide pointer and key state that platform events write and the game reads.
 * BeginFrame clears the one-frame flags and the events that follow set them again, so calling it
 * after the events would wipe them. Pointer events and BeginFrame rebuild the touch list from the
 * same state, which keeps touch and mouse queries in agreement.
 */
#include "engine/input/Input.h"

#include <array>

namespace engine {

namespace {
struct InputState {
    std::vector<Touch> touches;
    Vector2 pointer;
    bool held = false, down = false, up = false;
    bool moved = false;
    bool releasePending = false; // a press and release inside one frame: the release shows next frame
    Vector2 lastPointer;
    std::array<bool, size_t(Key::Count)> keys{}, keysDown{};
    int width = 540, height = 960;
    Rect safe{0, 0, 540, 960};
    bool safeSet = false;
};
InputState& S() {
    static InputState s;
    return s;
}

// Yields at most one touch, and none while the pointer merely hovers. Down is tested before up: if
// a deferred release and a new press share a frame, the touch reads Began.
void RebuildTouches() {
    auto& s = S();
    s.touches.clear();
    if (!(s.held || s.down || s.up)) return;
    Touch t;
    t.fingerId = 0;
    t.position = s.pointer;
    // Measured from the pointer at the start of the frame, so moves add up: from 100 to 104 to 110
    // gives 10.
    t.deltaPosition = s.pointer - s.lastPointer;
    if (s.down) t.phase = TouchPhase::Began;
    else if (s.up) t.phase = TouchPhase::Ended;
    else t.phase = s.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    s.touches.push_back(t);
}
} // namespace

int Input::touchCount() { return int(S().touches.size()); }
// An index outside the list throws std::out_of_range.
Touch Input::GetTouch(int index) { return S().touches.at(size_t(index)); }
const std::vector<Touch>& Input::touches() { return S().touches; }
Vector2 Input::mousePosition() { return S().pointer; }
bool Input::GetMouseButton(int b) { return b == 0 && S().held; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().down; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().up; }
bool Input::GetKeyDown(Key k) { return S().keysDown[size_t(k)]; }
bool Input::GetKey(Key k) { return S().keys[size_t(k)]; }
bool Input::GetButtonDown(std::string_view name) { return name == "Cancel" && S().keysDown[size_t(Key::Escape)]; }
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }
Rect Input::safeArea() { return S().safe; }

void Input::BeginFrame() {
    auto& s = S();
    s.down = s.up = s.moved = false;
    // A tap pressed and released within frame 7 shows down in frame 7 and up in frame 8.
    if (s.releasePending) {
        s.releasePending = false;
        s.held = false;
        s.up = true;
    }
    s.lastPointer = s.pointer;
    s.keysDown.fill(false);
    RebuildTouches();
}

void Input::SetScreenSize(int w, int h) {
    auto& s = S();
    s.width = w;
    s.height = h;
    // The safe area follows the screen size until SetSafeArea supplies one.
    if (!s.safeSet) s.safe = {0, 0, float(w), float(h)};
}

void Input::SetSafeArea(Rect area) {
    S().safe = area;
    S().safeSet = true;
}

void Input::PointerDown(Vector2 pos) {
    auto& s = S();
    s.releasePending = false;
    s.pointer = pos;
    if (!s.held) s.down = true;
    s.held = true;
    RebuildTouches();
}

void Input::PointerMove(Vector2 pos) {
    auto& s = S();
    if (!(pos == s.pointer)) s.moved = true;
    s.pointer = pos;
    RebuildTouches();
}

void Input::PointerUp(Vector2 pos) {
    auto& s = S();
    s.pointer = pos;
    if (s.down) {
        s.releasePending = true; // keep this frame's Began touch; end it next frame
    } else {
        if (s.held) s.up = true;
        s.held = false;
    }
    RebuildTouches();
}

void Input::KeyDown(Key k) {
    auto& s = S();
    // Repeated key-down events for a held key do not count as new presses.
    if (!s.keys[size_t(k)]) s.keysDown[size_t(k)] = true;
    s.keys[size_t(k)] = true;
}

// keysDown is left alone, so a key tapped within one frame is still seen by GetKeyDown.
void Input::KeyUp(Key k) { S().keys[size_t(k)] = false; }

void Input::Reset() { S() = InputState{}; }

} // namespace engine
