#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/cars/DrivingTricks.h"

#include <string>
#include <vector>

namespace drift {

class DrivingTrickItem;

// Shows a floating message for every trick the race controller announces, from a pool of message
// objects that grows to the number on screen at once and is reused after. A new message starts at
// the bottom and pushes the ones still showing up, one message height apart, so close tricks never
// cover each other; one pushed past `stackCeiling` (its top, in the panel's units above its centre)
// retires early rather than run into the top bar.
class DrivingTricksSubPanel : public engine::Component {
public:
    engine::Ref<DrivingTrickItem> trickPrefab;
    std::vector<engine::Ref<DrivingTrickItem>> tricksPool;
    float stackCeiling = 440;

    // The trick's message with {0} = its score, rounded.
    static std::string GetTrickText(DrivingTricks trick);
    // The message pattern's language key.
    static const char* TrickTextKey(DrivingTricks trick);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnTrickDone(DrivingTricks trick);
    // Clears the screen of messages: the result screen comes up under the top bar that holds them.
    void HideAll();

    static void Register();

private:
    void MakeRoomFor(DrivingTrickItem* newest);
};

} // namespace drift
