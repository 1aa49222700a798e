/*
 * Polls the player car every frame and switches one heart image to match, writing only on a
 * change.
 */
#include "game/ui/HPGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"

namespace drift {

void HPGUIItem::Awake() {
    if (activeImage) return;
    engine::Transform* t = transform();
    if (t->childCount() > 0) activeImage = t->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

void HPGUIItem::Update() {
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    engine::Image* image = activeImage.get();
    if (!car || !image) return;
    // With 2.5 hit points, indices 0 and 1 are lit (2.5 reaches 1 and 2), while index 2 needs 3
    // and stays dark.
    bool lit = car->currentHP() >= float(hpIndex() + 1);
    if (image->enabled() != lit) image->setEnabled(lit);
}

void HPGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<HPGUIItem>("HPGUIItem")
        .Field("activeImage", &HPGUIItem::activeImage);
}

} // namespace drift
