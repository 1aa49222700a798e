/*
 * Lines up the showroom cars and slides them with the scroll bar. SetupRuller spawns one car per
 * entry of the sorted list, tells the scroller how many stops there are, and reports to the shop
 * canvas last, since that ends its loading. Update then only moves carsHolder, the common parent,
 * so the cars themselves never need repositioning. The spacing, totalLength and the scroller's
 * stepsCount all come from the same car list and must agree for a snap to centre a car.
 */
#include "game/ui/Cars3DRuller.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Scrollbar.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/cars/SmokeController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/services/ResHelper.h"
#include "game/ui/CarScroller.h"
#include "game/ui/ShopCanvas.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(Cars3DRuller, DI::Injectable, dbManager, gdManager)

void Cars3DRuller::SetupRuller(engine::Scrollbar* _scrollToFollow, CarScroller* _carScroller) {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    scrollToFollow = _scrollToFollow;
    carScroller = _carScroller;

    std::vector<CarMeta> cars = dbManager ? dbManager->GetGUISortedCars() : std::vector<CarMeta>{};
    // A repeated setup replaces the row, so the earlier cars are destroyed before their references
    // are dropped.
    for (auto& old : carInstances)
        if (Car* car = old.get()) engine::Destroy(car->gameObject());
    carInstances.clear();
    engine::Vector3 origin = centerPosMarker ? centerPosMarker->transform()->position() : transform()->position();
    engine::Vector3 right{1, 0, 0};
    // The row extends toward negative x, against the direction the holder slides: with carDistance
    // 7, car 2 stands at 14 left of the origin.
    for (size_t i = 0; i < cars.size(); ++i) SpawnCar(cars[i], origin - right * (float(i) * carDistance));

    if (_carScroller) {
        // The count must be set before FitContent, which sizes the scroll area from it.
        _carScroller->stepsCount = int(cars.size());
        _carScroller->FitContent();
    }
    // The distance from first to last car, so five cars at 7 apart give 28, and none or one gives
    // 0.
    totalLength = cars.empty() ? 0.f : carDistance * float(cars.size() - 1);

    ShopCanvas* canvas = shopCanvas ? shopCanvas.get() : engine::World::Get().FindObjectOfType<ShopCanvas>();
    // Called even when the list is empty, so the canvas is not left waiting for cars.
    if (canvas) canvas->FinishLoadingCanvas();
    else engine::Log::Error("Cars3DRuller: no shop canvas to tell that the cars are placed");
}

Car* Cars3DRuller::SpawnCar(const CarMeta& car, engine::Vector3 transformPosition) {
    auto tmpl = ResHelper::Load<engine::Template>(car.prefabPath);
    if (!tmpl) {
        engine::Log::Error("Cars3DRuller: no car template at " + car.prefabPath);
        return nullptr;
    }
    engine::Quaternion rotation =
        centerPosMarker ? centerPosMarker->transform()->rotation() : engine::Quaternion::identity();
    engine::GameObject* go = tmpl->Instantiate(transformPosition, rotation);
    // The position was worked out without regard to the holder, so the car is created there first
    // and parented afterwards.
    if (carsHolder) go->transform()->SetParent(carsHolder->transform(), true);

    // A showroom car only stands and shines: neither driver runs, no tyre smoke, no falling.
    Car* carComponent = go->GetComponent<Car>();
    if (carComponent) carComponent->setEnabled(false);
    if (auto* bot = go->GetComponent<CarBot>()) bot->setEnabled(false);
    if (auto* smoke = go->GetComponent<SmokeController>()) smoke->setEnabled(false);
    if (auto* body = go->GetComponent<engine::Rigidbody>()) {
        // Kinematic keeps the physics from moving the car, which has no ground to rest on here and
        // follows its parent.
        body->isKinematic = true;
        body->useGravity = false;
    }
    if (!carComponent) {
        engine::Log::Error("Cars3DRuller: the template " + car.prefabPath + " has no Car");
        return nullptr;
    }
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    // Show the car in the paint the player last chose; with no user data or no choice it keeps the
    // template's own.
    if (const CarColor* color = progress ? progress->GetLastSelectedCorColorForCar(car.id) : nullptr)
        carComponent->ApplyColor(color->color);
    carInstances.push_back(carComponent);
    return carComponent;
}

Car* Cars3DRuller::CarAt(int index) const {
    // Callers may pass any index, such as one taken from a scroll position; a car destroyed since
    // then also comes back as null.
    if (index < 0 || index >= int(carInstances.size())) return nullptr;
    return carInstances[size_t(index)].get();
}

void Cars3DRuller::Update() {
    engine::Scrollbar* bar = scrollToFollow.get();
    engine::GameObject* holder = carsHolder.get();
    // Nothing to follow until SetupRuller has handed over the bar, unless the scene set it.
    if (!bar || !holder) return;
    engine::Vector3 p = holder->transform()->localPosition();
    // At value 0.5 with totalLength 28 the holder sits at x 14, which brings car 2, spawned at
    // -14, to the centre. Height and depth stay as the scene placed them.
    p.x = bar->value() * totalLength;
    holder->transform()->setLocalPosition(p);
}

void Cars3DRuller::Register() {
    engine::ComponentRegistry::Get()
        .Add<Cars3DRuller>("Cars3DRuller")
        .Field("scrollToFollow", &Cars3DRuller::scrollToFollow)
        .Field("carScroller", &Cars3DRuller::carScroller)
        .Field("centerPosMarker", &Cars3DRuller::centerPosMarker)
        .Field("carsHolder", &Cars3DRuller::carsHolder)
        .Field("carDistance", &Cars3DRuller::carDistance)
        .Field("shopCanvas", &Cars3DRuller::shopCanvas);
}

} // namespace drift
