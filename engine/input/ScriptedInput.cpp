/*
 * Turns scripted presses, policy answers and key entries into Input events by comparing this
 * frame's hold with the last one.
 */
#include "engine/input/ScriptedInput.h"

namespace engine {

void ScriptedInput::Apply(long frame) {
    bool hold = false;
    Vector2 pos = m_heldAt;
    // Frame 10 with holdFrames 3 covers 10, 11 and 12, and the release comes at 13. Where presses
    // overlap, the last added sets the position.
    for (auto& p : m_presses)
        if (frame >= p.frame && frame < p.frame + p.holdFrames) {
            hold = true;
            pos = p.position;
        }
    // Asked last, so a policy that holds overrides the scripted position.
    if (m_policy) {
        Vector2 pp = pos;
        if (m_policy(frame, pp)) {
            hold = true;
            pos = pp;
        }
    }
    if (hold && !m_held) Input::PointerDown(pos);
    else if (hold && m_held) Input::PointerMove(pos);
    else if (!hold && m_held) Input::PointerUp(m_heldAt);
    m_held = hold;
    if (hold) m_heldAt = pos;
    for (auto& k : m_keys)
        if (k.frame == frame) {
            Input::KeyDown(k.key);
            Input::KeyUp(k.key);
        }
}

} // namespace engine
