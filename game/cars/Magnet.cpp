/*
 * Moves a trigger volume onto the player's car and handles the coins that enter it. The race
 * controller and car are looked up afresh on each call, and a step that needs a missing one is
 * skipped.
 */
#include "game/cars/Magnet.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/cars/Car.h"
#include "game/cars/CarSound.h"
#include "game/cars/Coin.h"
#include "game/design_data/GDManager.h"
#include "game/race/GameController.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(Magnet, DI::Injectable, gdManager)

void Magnet::OnEnable() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void Magnet::Update() {
    GameController* gc = GameController::Instance();
    // Copies the position but not the rotation; without a car the volume stays where it was.
    if (Car* car = gc ? gc->playerCar() : nullptr) transform()->setPosition(car->transform()->position());
}

void Magnet::OnTriggerEnter(engine::Collider* other) {
    // The tag decides what counts as a coin.
    if (!other || !other->gameObject()->CompareTag("Coin")) return;
    GameController* gc = GameController::Instance();
    if (gc) gc->AddRaceGemsFrom(GameController::RaceCoinsSource::Coin);
    // A gem pulled in by the magnet chimes like one driven through, in the same run.
    if (Car* car = gc ? gc->playerCar() : nullptr)
        if (auto* sound = car->gameObject()->GetComponent<CarSound>()) sound->PlayGem();
    // Runs even without a race controller, so the coin still plays its animation.
    if (auto* coin = other->gameObject()->GetComponent<Coin>()) coin->PlayCollectAnimation();
}

void Magnet::Register() { engine::ComponentRegistry::Get().Add<Magnet>("Magnet"); }

} // namespace drift
