/*
 * Checks that a version label is written as the version followed by the build number in brackets,
 * and only once its component has started.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/app/VersionText.h"
#include "game/services/CurrentBundleVersion.h"
#include "support/GameFixture.h"

using drift::VersionText;

namespace {

class VersionTextTest : public GameFixture {};

TEST_F(VersionTextTest, ShowsVersionThenBuildNumberInBrackets) {
    EXPECT_EQ(VersionText::MakeText("1.4", "27"), "1.4[27]");

    auto* go = engine::GameObject::Create("Version");
    auto* label = go->AddComponent<engine::Text>();
    go->AddComponent<VersionText>()->text = label;
    EXPECT_EQ(label->text(), "") << "written when it starts";
    // The first frame runs the component's start, which fills the label that was still empty after
    // the component was added.
    Frames(1);
    EXPECT_EQ(label->text(), drift::CurrentBundleVersion::version + "[" +
                               drift::CurrentBundleVersion::androidBundleVersionCode + "]");
}

} // namespace
