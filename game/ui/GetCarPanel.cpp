/*
 * Presents the starter car with its name and paint, and hands it over once the video has paid out.
 * The car's id is read from the common settings at each use, so the panel keeps no copy. The watch
 * button starts the video, whose callback leads to OnCarVideoWatched; the quit button and the back
 * key just close the panel.
 */
#include "game/ui/GetCarPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/services/AdsManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/MainBottomPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(GetCarPanel, BaseGUIPanel, db, gdManager, guiManager)

int GetCarPanel::carIdToGet() const {
    const CommonSettings* s = db ? db->GetCommonSettings() : nullptr;
    return s ? s->carIdToGetForAdToNovice : 0;
}

void GetCarPanel::Show() {
    // The base runs first, so the panel is up even when the lookups below return early; the header
    // or picture then keeps the look it already had.
    BaseGUIPanel::Show();
    const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
    if (!data) return;
    for (const CarMeta& car : data->cars)
        if (car.id == carIdToGet())
            if (auto* t = header.get()) t->SetText(car.name);
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    const CarColor* paint = progress ? progress->GetLastSelectedCorColorForCar(carIdToGet()) : nullptr;
    if (!paint) return;
    if (auto* body = paintBody.get()) body->color = paint->color;
    // The roof goes 40% of the way to white: a channel of 0.5 becomes 0.5 + 0.4 * 0.5 = 0.7.
    if (auto* roof = paintRoof.get()) roof->color = engine::Color::Lerp(paint->color, engine::Color::white(), 0.4f);
}

void GetCarPanel::OnWatchButtonClick() {
    if (AdsManager::IsVideoShowing()) return; // the one video is on its way
    // The panel may be gone by the time the video ends, so the callback checks a reference.
    engine::Ref<GetCarPanel> self(this);
    AdsManager::ShowAds(engine::Action([self] {
        if (GetCarPanel* p = self.get()) p->OnCarVideoWatched();
    }));
}

void GetCarPanel::OnCarVideoWatched() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress) return;
    int id = carIdToGet();
    // Unlocking and selecting come before the spawn and the bottom bar's refresh, so both run
    // against the updated progress.
    progress->UnlockCar(id);
    progress->LastSelectedCarId = id;
    if (GameController* gc = GameController::Instance()) gc->SpawnPlayerCar();
    if (guiManager)
        if (auto* bottom = guiManager->GetPanelFromInstances<MainBottomPanel>()) bottom->UpdateControls();
    Hide();
}

void GetCarPanel::OnQuitButtonClick() {
    Hide();
}
void GetCarPanel::OnGlobalBackButtonClick() {
    Hide();
}

void GetCarPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<GetCarPanel>("GetCarPanel")
        .Inherit("BaseGUIPanel")
        .Field("header", &GetCarPanel::header)
        .Field("paintBody", &GetCarPanel::paintBody)
        .Field("paintRoof", &GetCarPanel::paintRoof);
    auto& b = engine::EventBindings::Get();
    b.Add<GetCarPanel>("GetCarPanel", "OnWatchButtonClick", &GetCarPanel::OnWatchButtonClick);
    b.Add<GetCarPanel>("GetCarPanel", "OnQuitButtonClick", &GetCarPanel::OnQuitButtonClick);
}

} // namespace drift
