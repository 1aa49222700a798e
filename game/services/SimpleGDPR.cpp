/*
 * Asks a remote host whether consent rules apply to the user and hands one boolean to a callback.
 * IsGDPRApplicable starts the CheckGDPR task, which sends the request, waits, and has
 * TryParseResponse read the reply. The answer begins as true and turns false only on a well-formed
 * reply that says so, so network errors, bad replies and exceptions all give true.
 */
#include "game/services/SimpleGDPR.h"

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/DataLimits.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "game/framework/TimeHelper.h"
#include "game/services/GameConfig.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;

std::string SimpleGDPR::ConsentHost() { return GameConfig::Get().consentHost; }

bool SimpleGDPR::TryParseResponse(std::string_view body, ResponseType& out) {
    try {
        auto json = nlohmann::json::parse(body); // throws on anything that is not JSON, bad UTF-8 included
        if (!json.is_object()) return false;
        auto it = json.find("is_request_in_eea_or_unknown");
        // Only a JSON boolean counts: 0 or a quoted "false" is rejected, and out keeps its old
        // value.
        if (it == json.end() || !it->is_boolean()) return false;
        out.is_request_in_eea_or_unknown = it->get<bool>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void SimpleGDPR::IsGDPRApplicable(std::function<void(bool)> onFinish) {
    // Without a callback there is nobody to tell, so no request is sent.
    if (!onFinish) return;
    TimeHelper::RunTask(CheckGDPR(std::move(onFinish)));
}

// Takes the callback by value so that the coroutine frame owns it across the wait.
engine::Task SimpleGDPR::CheckGDPR(std::function<void(bool)> onFinish) {
    bool answer = true;
    try {
        auto request = engine::HttpClient::Get(ConsentHost(), CONSENT_PATH, GameConfig::Get().consentTimeoutSeconds,
                                               engine::limits::MAX_CONSENT_REPLY_BYTES);
        co_await request;
        const engine::HttpResponse& response = request->response();
        if (response.isNetworkError) {
            Log::Info("Consent lookup: network error (" + response.error + ")");
        } else {
            ResponseType reply;
            std::string text(response.body.begin(), response.body.end());
            if (TryParseResponse(text, reply)) {
                Log::Info(Format("Is user in EEA or unknown: {0}", reply.is_request_in_eea_or_unknown));
                answer = reply.is_request_in_eea_or_unknown;
            } else {
                Log::Warning("Is user in EEA or unknown: JSON parsing failed!");
            }
        }
    } catch (...) {
        engine::LogCurrentException("Consent lookup failed: ");
        answer = true;
    }
    // Stands outside the try block, so an exception from the callback is not logged as a failed
    // lookup.
    UtilsCommon::SafeCall(onFinish, answer);
}

} // namespace drift
