#pragma once
#include "engine/core/Ref.h"
#include "game/ui/ListableGUIItem.h"

namespace engine {
class Image;
}

namespace drift {

// One heart of the race HUD: lit while the player car has at least hpIndex + 1 hit points.
class HPGUIItem : public ListableGUIItem<int> {
public:
    // The row is copied from a part of its panel's template, where references cannot reach, so an
    // unset image is the first child's.
    engine::Ref<engine::Image> activeImage;

    int hpIndex() const { return dataItem(); }
    void Awake() override;
    void Update() override;

    static void Register();
};

} // namespace drift
