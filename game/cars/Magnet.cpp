#include "game/cars/Magnet.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/cars/Car.h"
#include "game/cars/Coin.h"
#include "game/design_data/GDManager.h"
#include "game/race/GameController.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(Magnet, DI::Injectable, gdManager)

void Magnet::OnEnable() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void Magnet::Update() {
    GameController* gc = GameController::Instance();
    if (Car* car = gc ? gc->playerCar() : nullptr) transform()->setPosition(car->transform()->position());
}

void Magnet::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Coin")) return;
    if (GameController* gc = GameController::Instance()) gc->AddRaceGemsFrom(GameController::RaceCoinsSource::Coin);
    if (auto* coin = other->gameObject()->GetComponent<Coin>()) coin->PlayCollectAnimation();
}

void Magnet::Register() { engine::ComponentRegistry::Get().Add<Magnet>("Magnet"); }

} // namespace drift
