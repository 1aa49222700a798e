#pragma once
#include <string>

namespace drift {

// Developer shortcut of the command line: once the garage is up, opens the shop, the settings
// dialog or the tuning panel, so a screen can be looked at without clicking through to it.
class DevShortcuts {
public:
    // screen: "shop", "settings" or "tuning"; anything else does nothing.
    static void Install(const std::string& screen);
};

} // namespace drift
