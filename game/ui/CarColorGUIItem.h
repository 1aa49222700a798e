#pragma once
#include "engine/core/Task.h"
#include "engine/core/Ref.h"
#include "game/design_data/DesignRecords.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/ListableGUIItem.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

namespace drift {

class GDManager;

// One paint swatch of the shop: the colour, a border when it is the car's chosen one and a lock
// when the shown car does not own it. A tap goes to the shop panel above it.
class CarColorGUIItem : public ListableGUIItem<CarColor>, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;
    engine::Ref<engine::GameObject> border;
    engine::Ref<engine::Image> color;
    engine::Ref<engine::GameObject> lockedIcon;

    void SetupItem(const CarColor& dataItem) override;
    void SetSelected(bool selected);
    void UpdateLockState(int carId);
    bool isLocked() const;
    // A locked swatch answers a press with a shake of its lock (and changes nothing).
    void OnClick();

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    engine::Task ShakeLock();
};

} // namespace drift
