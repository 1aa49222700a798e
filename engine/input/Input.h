#pragma once
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position; // pixels, origin bottom-left as on phones
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Unknown, Escape, F7, F8, Space, Return, Left, Right, Up, Down, Count };

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// What the player does this frame: touches (touch 0 follows the mouse while the left button is
// held), pointer, keys and the "Cancel" button (Escape, or the back key on phones). The platform
// layer or a ScriptedInput feeds it between frames; the game only reads it.
class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    // "Cancel" is the only virtual button the game asks for.
    static bool GetButtonDown(std::string_view name);

    static int screenWidth();
    static int screenHeight();
    static Rect safeArea();

    // Platform side: one call per frame boundary, then events.
    static void BeginFrame();
    static void SetScreenSize(int width, int height);
    static void SetSafeArea(Rect area);
    static void PointerDown(Vector2 pos);
    static void PointerMove(Vector2 pos);
    static void PointerUp(Vector2 pos);
    static void KeyDown(Key key);
    static void KeyUp(Key key);
    static void Reset();
};

} // namespace engine
