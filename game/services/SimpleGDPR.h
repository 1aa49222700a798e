#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Task.h"

namespace drift {

// Asks the advertising network's consent-lookup service whether this device is somewhere the player
// must accept the privacy terms. Never blocks and never leaves its caller waiting: every outcome ends
// in one call of the callback, and whenever the answer is in doubt it is true (ask for consent).
class SimpleGDPR {
public:
    static constexpr const char* CONSENT_PATH = "/getconfig/pubvendors";

    // The lookup's reply.
    struct ResponseType {
        bool is_request_in_eea_or_unknown = false;
    };

    // Runs the lookup on the timer service; `onFinish(true)` when consent must be asked.
    static void IsGDPRApplicable(std::function<void(bool)> onFinish);

    static std::string ConsentHost();

    // The reply only counts when it is a JSON object whose is_request_in_eea_or_unknown is true or
    // false: an error page, an empty body or a record without the answer is no answer.
    static bool TryParseResponse(std::string_view body, ResponseType& out);

private:
    static engine::Task CheckGDPR(std::function<void(bool)> onFinish);
};

} // namespace drift
