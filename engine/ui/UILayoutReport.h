#pragma once
#include <string>

namespace engine {

class UISystem;

// What is on screen, for layout tests and designers: the window, the safe area, every visible
// text and every button a press at its centre would reach, in window pixels from the top-left.
// {"window":[W,H],"safeArea":[x,y,w,h],"elements":[{"path","kind","rect":[x,y,w,h],"text"}]}
class UILayoutReport {
public:
    static std::string Build(UISystem& ui);
    // Writes Build's JSON to a file; false when it cannot be written.
    static bool Write(UISystem& ui, const std::string& path);
};

} // namespace engine
