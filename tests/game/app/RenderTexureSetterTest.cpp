/*
 * Checks that RenderTexureSetter makes a render texture when it is enabled and hands it to its
 * camera. The work happens at activation, so the tests read the results without running a frame.
 * The texture's size comes from imageSize and its anti-aliasing from the quality level in force at
 * that moment.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RawImage.h"
#include "game/app/RenderTexureSetter.h"
#include "support/GameFixture.h"

using drift::RenderTexureSetter;

namespace {

class RenderTexureSetterTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto* camGo = engine::GameObject::Create("ShowroomCamera");
        camera = camGo->AddComponent<engine::Camera>();
        // Starts switched off so that the test can tell that the setter turns it on.
        camera->setEnabled(false);
        image = engine::GameObject::Create("CarImage")->AddComponent<engine::RawImage>();
    }
    void TearDown() override {
        // The quality level is global and the tests change it, so it is set to 1 again.
        engine::QualitySettings::SetQualityLevel(1);
        GameFixture::TearDown();
    }
    RenderTexureSetter* MakeSetter() {
        auto* go = engine::GameObject::Create("Setter");
        // Kept inactive while its fields are filled, because activation uses the image, the camera
        // and the size at once.
        go->SetActive(false);
        auto* s = go->AddComponent<RenderTexureSetter>();
        s->imageToSet = image;
        s->renderCamera = camera;
        // The fractions show that sizes are cut, not rounded: 512.9 becomes 512 and 300.2 becomes
        // 300.
        s->imageSize = {512.9f, 300.2f};
        go->SetActive(true);
        return s;
    }
    engine::Camera* camera = nullptr;
    engine::RawImage* image = nullptr;
};

TEST_F(RenderTexureSetterTest, EachEnablingMakesANewTargetForTheCamera) {
    RenderTexureSetter* setter = MakeSetter();
    auto first = setter->renderTexture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 512);
    EXPECT_EQ(first->height(), 300);
    EXPECT_EQ(first->depth(), 24);
    EXPECT_EQ(first->format(), engine::RenderTextureFormat::BGRA32);
    EXPECT_EQ(camera->targetTexture, first);
    EXPECT_TRUE(camera->enabled());

    // Switching off and on again enables the same component a second time, which must replace the
    // texture and not reuse it.
    setter->gameObject()->SetActive(false);
    setter->gameObject()->SetActive(true);
    EXPECT_NE(setter->renderTexture(), first);
    EXPECT_EQ(camera->targetTexture, setter->renderTexture());
}

TEST_F(RenderTexureSetterTest, AntiAliasingFollowsTheQualityLevel) {
    engine::QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(MakeSetter()->renderTexture()->antiAliasing(), 2);
    // The level has to change before the next setter is made, as the sample count is chosen on
    // enabling: level 1 gives 2 and level 0 gives 1.
    engine::QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(MakeSetter()->renderTexture()->antiAliasing(), 1);
}

} // namespace
