/*
 * Keeps a place badge above the player's car. OnEnable and LateUpdate both call Refresh, which
 * picks crown or text from the car's place and then moves the panel to the car's point on the
 * screen. PlaceText turns the number into words and can be used without a panel.
 */
#include "game/ui/UserPlacePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

GameController* UserPlacePanel::gameController() const {
    return GameController::Instance();
}

std::string UserPlacePanel::PlaceText(int place) {
    // Place 2 uses "hud_place_2" and place 11 uses "hud_place_n", as does anything below 1.
    std::string key = place >= 1 && place <= 3 ? "hud_place_" + std::to_string(place) : "hud_place_n";
    std::string text = LocalizationManager::GetLocale(key);
    // Getting the key itself back is taken to mean that the language has no such text.
    if (text == key) return UtilsCommon::GetPlaceString(place);
    return Format(text, place);
}

void UserPlacePanel::OnEnable() {
    Refresh();
}

// After the camera has followed the car this frame, so the badge does not lag a frame behind.
void UserPlacePanel::LateUpdate() {
    Refresh();
}

void UserPlacePanel::Refresh() {
    GameController* gc = gameController();
    Car* car = gc ? gc->playerCar() : nullptr;
    // Once the race is finished the badge stops updating and keeps its last place and position.
    if (!car || gc->currentState() == GameState::RaceFinished) return;
    bool first = car->Place() == 1;
    if (auto* crown = userPlaceCrown.get()) crown->gameObject()->SetActive(first);
    if (auto* text = userPlaceText.get()) {
        // Crown and text are switched in opposite directions, so one of them shows at a time when
        // both are assigned.
        text->gameObject()->SetActive(!first);
        text->SetText(PlaceText(car->Place()));
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // The point is raised in world space before projection: with a delta of 3, a car at height 0.5
    // puts the badge at 3.5, so the gap on screen shrinks with distance.
    engine::Vector3 p =
        camera->WorldToScreenPoint(car->transform()->position() + engine::Vector3::up() * positionUpDelta);
    // A point behind the camera would project to a misleading place on screen, so the badge stays
    // where it was.
    if (p.z <= 0) return; // behind the camera
    // The projected depth serves only for the check above; the panel keeps its own z.
    transform()->setPosition({p.x, p.y, transform()->position().z});
}

void UserPlacePanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<UserPlacePanel>("UserPlacePanel")
        .Inherit("BaseGUIPanel")
        .Field("userPlaceText", &UserPlacePanel::userPlaceText)
        .Field("userPlaceCrown", &UserPlacePanel::userPlaceCrown)
        .Field("positionUpDelta", &UserPlacePanel::positionUpDelta);
}

} // namespace drift
