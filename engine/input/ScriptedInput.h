#pragma once
#include <functional>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Feeds Input in headless runs: presses at given frames, or answers to a policy called each frame
// (the autopilot). A press is a touch held from `frame` for `holdFrames` frames.
class ScriptedInput {
public:
    struct Press {
        long frame = 0;
        Vector2 position;
        int holdFrames = 1;
    };
    struct KeyPress {
        long frame = 0;
        Key key = Key::Unknown;
    };
    // Returns true to hold the pointer down at `position` this frame.
    using Policy = std::function<bool(long frame, Vector2& position)>;

    void AddPress(Press p) { m_presses.push_back(p); }
    void AddKey(KeyPress k) { m_keys.push_back(k); }
    void SetPolicy(Policy p) { m_policy = std::move(p); }
    bool empty() const { return m_presses.empty() && m_keys.empty() && !m_policy; }

    // Called by the loop after Input::BeginFrame of frame `frame`.
    void Apply(long frame);

private:
    std::vector<Press> m_presses;
    std::vector<KeyPress> m_keys;
    Policy m_policy;
    bool m_held = false;
    Vector2 m_heldAt;
};

} // namespace engine
