#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class GameObject;
class Scrollbar;
} // namespace engine

namespace drift {

class Car;
class CarScroller;
class DB;
class GDManager;
class ShopCanvas;
struct CarMeta;

// The shop's row of real car templates standing still on the stage. The scroll bar's value slides
// the whole row sideways, so car k of n stands at the centre marker at value k / (n - 1). Built once
// by the scroller when the screen opens; tells the shop canvas when every car is placed.
class Cars3DRuller : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<DB> dbManager;
    DI::Dependency<GDManager> gdManager;

    engine::Ref<engine::Scrollbar> scrollToFollow;
    engine::Ref<CarScroller> carScroller;
    engine::Ref<engine::GameObject> centerPosMarker; // where the first car stands; every car takes its rotation
    engine::Ref<engine::GameObject> carsHolder;      // parent of the row, slid along x
    float carDistance = 7;
    engine::Ref<ShopCanvas> shopCanvas; // the scene's shop canvas when unset
    std::vector<engine::Ref<Car>> carInstances;
    float totalLength = 0;

    void SetupRuller(engine::Scrollbar* _scrollToFollow, CarScroller* _carScroller);
    // Null (logged) when the car's template cannot be loaded or has no Car.
    Car* SpawnCar(const CarMeta& car, engine::Vector3 transformPosition);
    // The displayed car at index (display order), or null.
    Car* CarAt(int index) const;

    void Update() override;

    static void Register();

    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
