/*
 * Fills one paint swatch, marks it as chosen or locked and passes its taps to the ShopPanel above
 * it. SetupItem has to run first, since it finds the manager and child objects the other methods
 * use. The lock has no flag of its own: UpdateLockState switches the icon, and isLocked reads it
 * back when a tap arrives.
 */
#include "game/ui/CarColorGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "engine/ui/Button.h"
#include "game/ui/NamedChild.h"
#include "game/ui/ShopPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(CarColorGUIItem, DI::Injectable, gdManager)

void CarColorGUIItem::SetupItem(const CarColor& dataItem) {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // A border or lock set in the template is kept; the child of that name is the fallback.
    if (!border) border = NamedChildObject(this, "Border");
    FillFromChild<engine::Image>(this, color, "Color");
    if (!lockedIcon) lockedIcon = NamedChildObject(this, "Locked");
    if (auto* button = gameObject()->GetComponent<engine::Button>())
        button->onClick.Subscribe(engine::Action::Bind<&CarColorGUIItem::OnClick>(this));
    ListableGUIItem<CarColor>::SetupItem(dataItem);
    SetSelected(false);
    if (engine::Image* image = color.get()) image->color = dataItem.color;
}

void CarColorGUIItem::SetSelected(bool selected) {
    if (engine::GameObject* b = border.get()) b->SetActive(selected);
}

void CarColorGUIItem::UpdateLockState(int carId) {
    // Without a manager or player data the colour counts as locked.
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    bool unlocked = progress && progress->IsCarColorUnlocked(carId, dataItem().id);
    if (engine::GameObject* icon = lockedIcon.get()) icon->SetActive(!unlocked);
}

bool CarColorGUIItem::isLocked() const {
    engine::GameObject* icon = lockedIcon.get();
    return icon && icon->activeSelf();
}

void CarColorGUIItem::OnClick() {
    if (isLocked()) StartTask(ShakeLock());
    // The panel hears of taps on locked swatches too, so this call does not mean the colour is
    // owned.
    if (auto* panel = gameObject()->GetComponentInParent<ShopPanel>()) panel->OnCarColorClick(this);
}

// Seven angles for two frames each take 14 frames, about 0.23 s at 60 frames a second. The last
// angle is 0, so just the scale needs resetting. The icon is fetched again after each wait because
// it may be gone by then.
engine::Task CarColorGUIItem::ShakeLock() {
    engine::Ref<engine::GameObject> icon = lockedIcon;
    for (float angle : {-18.f, 16.f, -12.f, 9.f, -5.f, 2.f, 0.f}) {
        for (int frame = 0; frame < 2; ++frame) {
            if (engine::GameObject* go = icon.get()) {
                go->transform()->setLocalRotation(engine::Quaternion::Euler(0, 0, angle));
                go->transform()->setLocalScale({1.25f, 1.25f, 1.25f});
            }
            co_await engine::NextFrame{};
        }
    }
    if (engine::GameObject* go = icon.get()) go->transform()->setLocalScale({1, 1, 1});
}

void CarColorGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<CarColorGUIItem>("CarColorGUIItem")
        .Field("border", &CarColorGUIItem::border)
        .Field("color", &CarColorGUIItem::color)
        .Field("lockedIcon", &CarColorGUIItem::lockedIcon);
    engine::EventBindings::Get().Add<CarColorGUIItem>("CarColorGUIItem", "OnClick", &CarColorGUIItem::OnClick);
}

} // namespace drift
