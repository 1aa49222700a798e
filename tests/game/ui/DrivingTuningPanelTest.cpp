// The tuning panel from its real template over the real garage scene: the rows act on the live car
// and camera, stay inside their limits, and the game is paused while the panel is open.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/cars/Car.h"
#include "game/cars/InputPanel.h"
#include "game/cars/MyAutoCam.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonsSliderGUIItem.h"
#include "game/ui/DrivingTuningPanel.h"
#include "game/ui/SliderGUIItem.h"
#include "game/ui/ToggleGUIItem.h"
#include "MenusFixture.h"

using namespace drift;

namespace {

// Loads the garage scene for each test and hands out its car and camera. A test fills in `panel`
// itself, after setting the values it wants the rows to start from.
class DrivingTuningPanelTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        Car::SetInMainState(true); // the garage state, without the state machine
        // Loading a scene clears the objects of the old one, and the GUI manager has to outlive
        // that.
        engine::DontDestroyOnLoad(manager->gameObject());
        engine::SceneManager::LoadScene("Main");
        // The player's car appears some frames after the load. The loop stops as soon as it exists
        // and gives up after 900 frames, leaving the assertion below to report it.
        for (int i = 0; i < 900 && !(GameController::Instance() && GameController::Instance()->playerCar()); ++i) Frames(1);
        ASSERT_TRUE(GameController::Instance() && GameController::Instance()->playerCar());
        car = GameController::Instance()->playerCar();
        cam = engine::World::Get().FindObjectOfType<MyAutoCam>();
        ASSERT_TRUE(cam);
        // Made after the load so that it is not cleared along with the old scene.
        MakeScreenRoot();
    }

    void TearDown() override {
        // The flag is static and would otherwise carry over into the next test.
        Car::SetInMainState(false);
        MenusFixture::TearDown();
    }

    // The stepped row with this label, or null.
    ButtonsSliderGUIItem* Row(const std::string& label) {
        // Compares the label shown on screen and returns the first match, so `panel` must be set
        // and its rows built before this is called.
        for (auto& r : panel->buttonsSliderItems)
            if (r && r->sliderNameText->text() == label) return r.get();
        return nullptr;
    }

    Car* car = nullptr;
    MyAutoCam* cam = nullptr;
    DrivingTuningPanel* panel = nullptr;
};

TEST_F(DrivingTuningPanelTest, RowsActOnTheLiveObjectsWithinTheirLimits) {
    // Known starting values, set before the panel opens because the rows read them while they are
    // built.
    car->MaxSpeed = 295;
    cam->rangeDistanceMinDistance = 15;
    cam->rangeDistanceMaxDistance = 25;
    panel = manager->Show<DrivingTuningPanel>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(gd->isPaused());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // Sixteen of the eighteen items are stepped rows; the others include the separator checked
    // below.
    EXPECT_EQ(panel->itemsCount, 18);
    ASSERT_EQ(panel->buttonsSliderItems.size(), 16u);
    EXPECT_EQ(TextOf(panel->itemsParent.get(), "SeparatorItem(Clone)/Text"), "---------CAR----------");
    EXPECT_EQ(panel->buttonsSliderItems[0]->sliderNameText->text(), "max Drift Angle");

    ButtonsSliderGUIItem* speed = Row("MAX SPEED");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->sliderValuesText->text(), "295.000");
    // The big step is 10, so 295 would become 305 and is held at the limit of 300. A second press
    // changes nothing, and the small step then takes off 1.
    speed->buttonPlusBig->Click();
    EXPECT_FLOAT_EQ(car->MaxSpeed, 300.f);
    speed->buttonPlusBig->Click();
    EXPECT_FLOAT_EQ(car->MaxSpeed, 300.f);
    EXPECT_EQ(speed->sliderValuesText->text(), "300.000");
    speed->buttonMinusSmall->Click();
    EXPECT_FLOAT_EQ(car->MaxSpeed, 299.f);

    // A static setting outlives the scene, so it is put back after the check.
    float before = InputPanel::joystickInputMaxScreenSize;
    Row("joystickInputMaxScreenSize")->buttonMinusBig->Click();
    EXPECT_FLOAT_EQ(InputPanel::joystickInputMaxScreenSize, std::max(0.f, before - 0.05f));
    InputPanel::joystickInputMaxScreenSize = before;

    // A minimum raised past the maximum carries it along; the maximum's row keeps its old number.
    ButtonsSliderGUIItem* minDistance = Row("rangeDistanceMinDistance");
    ButtonsSliderGUIItem* maxDistance = Row("rangeDistanceMaxDistance");
    // Three presses take the minimum from 15 to 30, past the maximum of 25, which has to follow.
    for (int i = 0; i < 3; ++i) minDistance->buttonPlusBig->Click();
    EXPECT_FLOAT_EQ(cam->rangeDistanceMinDistance, 30.f);
    EXPECT_FLOAT_EQ(cam->rangeDistanceMaxDistance, 30.f);
    EXPECT_EQ(maxDistance->sliderValuesText->text(), "25.000");
    // The maximum row steps from what it last showed, and lowering it below the minimum pulls that down.
    maxDistance->buttonMinusBig->Click();
    // One step down from the shown 25 gives 20, although the camera's own value was 30. The
    // minimum of 30 then drops to 20 as well.
    EXPECT_FLOAT_EQ(cam->rangeDistanceMaxDistance, 20.f);
    EXPECT_FLOAT_EQ(cam->rangeDistanceMinDistance, 20.f);

    // The starting speeds come from the scene, so only their order is checked, not exact numbers.
    Row("rangeDistanceMaxSpeed")->buttonMinusBig->Click();
    EXPECT_LE(cam->rangeDistanceMinSpeed, cam->rangeDistanceMaxSpeed);

    panel->OnCloseButtonClick();
    EXPECT_FALSE(gd->isPaused());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // The game resumes inside the close call, but the rows leave the hierarchy only once a frame
    // has run.
    Frames(1);
    EXPECT_EQ(panel->itemsParent->transform()->childCount(), 0);

    // Shown again, the rows read the current values.
    manager->Show<DrivingTuningPanel>();
    // Row still searches through the old `panel` pointer, because showing again brings back the
    // same instance.
    EXPECT_EQ(Row("rangeDistanceMaxDistance")->sliderValuesText->text(), "20.000");
    EXPECT_EQ(Row("MAX SPEED")->sliderValuesText->text(), "299.000");
    // Eighteen again and not thirty-six: the first set of rows did not stay behind.
    EXPECT_EQ(panel->itemsParent->transform()->childCount(), 18);
}

TEST_F(DrivingTuningPanelTest, ARaisedTopSpeedMakesTheNextSecondsFaster) {
    float stockTop = car->MaxSpeed;
    panel = manager->Show<DrivingTuningPanel>();
    // Six big steps of 10 raise the top speed by 60, or up to the limit of 300 if that comes
    // first.
    for (int i = 0; i < 6; ++i) Row("MAX SPEED")->buttonPlusBig->Click();
    // Time stands still while the panel is open, so it has to close before the race can run.
    panel->OnCloseButtonClick();
    ASSERT_FLOAT_EQ(car->MaxSpeed, std::min(300.f, stockTop + 60));

    InputPanel::onGettingInputChange.Raise(true); // the first press starts the race
    InputPanel::onGettingInputChange.Raise(false);
    ASSERT_EQ(GameController::Instance()->currentState(), GameState::Racing);
    RunSeconds(8);
    // The car may still be gaining speed after eight seconds, so the check asks for 20 above the
    // old top and not the full 60.
    EXPECT_GT(car->currentSpeed(), stockTop + 20) << "the stock car tops out at " << stockTop;
}

// The row kinds the tuning table does not use, on the panel's own templates.
TEST_F(DrivingTuningPanelTest, OtherRowKindsAndMissingCallbacks) {
    panel = manager->Show<DrivingTuningPanel>();
    float value = 0.25f;
    // A value outside the slider's 0 to 1 range, so any report during setup would be noticed.
    float previous = -1;
    panel->AddSliderItem("slide", [&] { return value; }, [&](float v, float old) { value = v, previous = old; }, 0, 1);
    SliderGUIItem* slider = panel->sliderItems.back().get();
    EXPECT_EQ(slider->sliderValuesText->text(), "0 | 0.250 | 1");
    EXPECT_EQ(previous, -1.f) << "setting up reports nothing";
    // The callback receives the new value and the one before it: 0.5 and 0.25.
    slider->slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(previous, 0.25f);
    EXPECT_EQ(slider->sliderValuesText->text(), "0 | 0.500 | 1");

    bool on = false;
    panel->AddToggleItem("tick", [] { return true; }, [&](bool v) { on = v; });
    ToggleGUIItem* toggle = panel->toggleItems.back().get();
    EXPECT_TRUE(toggle->toggle->isOn());
    // The toggle starts on while `on` is still false. Going off and back on makes a real change,
    // so `on` can become true only through the callback.
    toggle->toggle->SetIsOn(false);
    toggle->toggle->SetIsOn(true);
    EXPECT_TRUE(on);

    int pressed = 0;
    panel->AddButtonItem("press", [&] { ++pressed; });
    int before = panel->itemsParent->transform()->childCount();
    // New rows are appended, so the button just added is the last child.
    engine::Transform* row = panel->itemsParent->transform()->GetChild(before - 1);
    row->gameObject()->GetComponentInChildren<engine::Button>()->Click();
    EXPECT_EQ(pressed, 1);

    LogCapture log;
    // With neither a getter nor a setter the row is still built and can be clicked; each missing
    // callback is logged instead of being called. The capture starts first so that messages from
    // both steps are caught.
    panel->AddButtonsSliderItem("broken", nullptr, nullptr, 0, 10, 1, 5);
    panel->buttonsSliderItems.back()->buttonPlusSmall->Click();
    EXPECT_TRUE(log.Contains("Cant get initial value!"));
    EXPECT_TRUE(log.Contains("onValueChanged == null!"));
}

} // namespace
