#pragma once
#include "engine/platform/Clipboard.h"

namespace engine {

// The desktop's clipboard through SDL (it needs SDL's video, which the window starts).
class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    void RequestText(TextCallback done) override;
};

} // namespace engine
