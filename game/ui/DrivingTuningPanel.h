#pragma once
#include "game/ui/SettingsListBasePanel.h"

namespace drift {

// The developer's live tuning of the player car, the steering input and the camera. Values act on
// the live objects at once and are never saved.
class DrivingTuningPanel : public SettingsListBasePanel {
public:
    void SetupItems() override;

    static void Register();
};

} // namespace drift
