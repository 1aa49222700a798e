/*
 * Runs the consent lookup against a real local HTTP server and checks the one yes-or-no answer its
 * callback gets, along with the log line that explains it. A test writes the host into the global
 * GameConfig, starts the lookup, then keeps running frames until the callback fires, so config
 * must be set before the call. Replies that can't be read, and requests that get no reply, both
 * have to end in true, which means asking for consent. The last two tests need no server: they
 * check how the host is chosen from file and command line, and how config text is parsed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "game/app/CommandLine.h"
#include "game/framework/TimeHelper.h"
#include "game/services/GameConfig.h"
#include "game/services/SimpleGDPR.h"
#include "support/GameFixture.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

using drift::CommandLine;
using drift::GameConfig;
using drift::LaunchOptions;
using drift::SimpleGDPR;

namespace {

// The server replies are registered on this path alone, so a lookup that asked for another one
// would not get the prepared body.
constexpr const char* kPath = "/getconfig/pubvendors";

class ConsentLookupTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::GameObject::Create("TimeHelper")->AddComponent<drift::TimeHelper>();
        // Each test begins with no host, so one set by an earlier test through the global config
        // can't be contacted by accident.
        UseHost("");
        Frames(1);
    }

    // Replaces the whole global config, not just the host, so other fields fall back to their
    // defaults. The 0.3 second time-out keeps the no-reply cases quick and lies far below both the
    // 8 second slow reply and the 10 second guard in Lookup.
    static void UseHost(const std::string& host) {
        GameConfig config;
        config.consentHost = host;
        config.consentTimeoutSeconds = 0.3f;
        GameConfig::Set(config);
    }

    // Starts the lookup against `host` and runs frames (on the wall clock, as the request does) until
    // it has answered, then a while longer to catch a second answer.
    std::vector<bool> Lookup(const std::string& host) {
        UseHost(host);
        std::vector<bool> answers;
        // The callback writes into a local vector by reference, so the lookup has to be finished
        // with it before this function returns.
        SimpleGDPR::IsGDPRApplicable([&](bool applicable) { answers.push_back(applicable); });
        // If the callback never comes, the loop ends after 10 seconds and the caller's size check
        // fails, instead of the test hanging.
        auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (answers.empty() && std::chrono::steady_clock::now() < guard) Frame();
        auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < settle) Frame();
        return answers;
    }
    // The pause lets real time pass between frames. The request and its time-out run on the wall
    // clock, so frames alone would spin without bringing an answer nearer.
    static void Frame() {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// An answer is accepted only as a JSON boolean in a well-formed object. For example the string
// "false" is not taken as false: it counts as a parsing failure, and the result is true.
TEST_F(ConsentLookupTest, RepliesDecideOnlyWhenTheyCarryTheAnswer) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool expected;
        const char* logLine;
    } cases[] = {
        {"in the EEA", 200, R"({"is_request_in_eea_or_unknown":true})", true, "Is user in EEA or unknown: True"},
        {"outside", 200, R"({"is_request_in_eea_or_unknown":false,"other":1})", false, "Is user in EEA or unknown: False"},
        {"HTML page", 200, "<html><body>Service unavailable</body></html>", true, "Is user in EEA or unknown: JSON parsing failed!"},
        {"empty body", 200, "", true, "Is user in EEA or unknown: JSON parsing failed!"},
        {"500 with an error record", 500, R"({"error":"internal"})", true, "Is user in EEA or unknown: JSON parsing failed!"},
        // A status is not a network error: an answer in the body still counts.
        {"500 with the answer", 500, R"({"is_request_in_eea_or_unknown":false})", false, "Is user in EEA or unknown: False"},
        {"answer of the wrong type", 200, R"({"is_request_in_eea_or_unknown":"false"})", true, "JSON parsing failed!"},
        {"not an object", 200, "[false]", true, "JSON parsing failed!"},
        {"not UTF-8", 200, "{\"is_request_in_eea_or_unknown\":false,\"x\":\"\xff\xfe\"}", true, "JSON parsing failed!"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case makes the request count below belong to that case alone, so 1
        // also proves that a bad reply is not retried.
        LocalHttpServer server;
        server.Reply(kPath, c.status, c.body);
        LogCapture log;
        auto answers = Lookup(server.url());
        // Exactly one answer is required before answers[0] is read. A failure here leaves the
        // whole test, so later cases don't run.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.expected);
        EXPECT_EQ(log.Count(c.logLine), 1);
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST_F(ConsentLookupTest, NoReplyMeansAskForConsent) {
    LocalHttpServer slow;
    // The delayed body says false on purpose. Had the lookup waited for it, the answer would be
    // false, so a true after 0.3 seconds can only come from the time-out.
    slow.ReplySlowly(kPath, std::chrono::seconds(8), R"({"is_request_in_eea_or_unknown":false})");
    struct Case {
        const char* name;
        std::string host;
    } cases[] = {
        {"slower than the time-out", slow.url()},
        {"nothing listening", LocalHttpServer::UnusedUrl()},
        {"no host configured", ""},
        {"a host with a path", slow.url() + "/elsewhere"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto answers = Lookup(c.host);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0]);
        // No body arrived, so there must be no line about the parsed answer; the network error
        // line stands in its place.
        EXPECT_EQ(log.Count("Is user in EEA or unknown"), 0);
        EXPECT_EQ(log.Count("Consent lookup: network error"), 1);
    }
    // Only the first case may reach this server. The host with a path also points at it, so a
    // total of 1 shows that such a host is turned down before a request is sent.
    EXPECT_EQ(slow.requests(), 1);
}

TEST_F(ConsentLookupTest, AThrowingCallbackIsLoggedAndNotCalledAgain) {
    LocalHttpServer server;
    server.Reply(kPath, 200, R"({"is_request_in_eea_or_unknown":false})");
    UseHost(server.url());
    LogCapture log;
    int calls = 0;
    SimpleGDPR::IsGDPRApplicable([&](bool) {
        // Counted before the throw, so the loop below sees the call even though the callback never
        // returns normally.
        ++calls;
        throw std::runtime_error("garage gone");
    });
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls == 0 && std::chrono::steady_clock::now() < guard) Frame();
    // Twenty more frames, at least 20 milliseconds, give a repeated call the time to show up.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("garage gone"));
}

TEST(ConsentConfigTest, TheHostComesFromTheConfigUnderTheCommandLine) {
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    // There is no fixture here, so values set by earlier tests are dropped first and the next
    // reads see the shipped config.
    GameConfig::Reset();
    EXPECT_EQ(SimpleGDPR::ConsentHost(), ""); // the shipped config has none
    EXPECT_GT(GameConfig::Get().consentTimeoutSeconds, 0.f);
    EXPECT_FALSE(GameConfig::Get().trackNumLeaderboardId.empty());

    GameConfig config;
    config.consentHost = "https://consent.example.net";
    GameConfig::Set(config);
    EXPECT_EQ(SimpleGDPR::ConsentHost(), "https://consent.example.net");
    // The command line lays its options over the file's values for the run.
    LaunchOptions options;
    // Options whose host was never set leave the config's value alone, which differs from a host
    // set to the empty string further down.
    EXPECT_EQ(CommandLine::Configure(config, options).consentHost, "https://consent.example.net");
    options.consentHost = "http://127.0.0.1:9";
    GameConfig::Set(CommandLine::Configure(config, options));
    EXPECT_EQ(SimpleGDPR::ConsentHost(), "http://127.0.0.1:9");
    options.consentHost = ""; // an explicit empty host means no lookup
    GameConfig::Set(CommandLine::Configure(config, options));
    EXPECT_EQ(SimpleGDPR::ConsentHost(), "");
    GameConfig::Reset();
}

TEST(ConsentConfigTest, ABrokenConfigKeepsTheDefaults) {
    LogCapture log;
    GameConfig fine = GameConfig::Read(R"({"consentHost":"https://a.example","consentTimeoutSeconds":1.5})");
    EXPECT_EQ(fine.consentHost, "https://a.example");
    EXPECT_FLOAT_EQ(fine.consentTimeoutSeconds, 1.5f);

    // Each field is judged by itself: 42 is not a string, so the host stays empty; -1 is out of
    // range, so the time-out is the default 3; the valid id next to them is still taken.
    GameConfig wrongTypes = GameConfig::Read(R"({"consentHost":42,"consentTimeoutSeconds":-1,"trackNumLeaderboardId":"lb"})");
    EXPECT_EQ(wrongTypes.consentHost, "");
    EXPECT_FLOAT_EQ(wrongTypes.consentTimeoutSeconds, 3.f);
    EXPECT_EQ(wrongTypes.trackNumLeaderboardId, "lb");
    EXPECT_TRUE(log.Contains("consentHost"));

    // Nothing at all, an object cut short, and valid JSON that is not an object. All three give
    // the default values.
    for (const char* text : {"", "{", "[1]"}) {
        GameConfig broken = GameConfig::Read(text);
        EXPECT_EQ(broken.consentHost, "");
        EXPECT_EQ(broken.trackNumLeaderboardId, GameConfig{}.trackNumLeaderboardId);
    }
    EXPECT_GE(log.Count("Cannot read config"), 3);
}

} // namespace
