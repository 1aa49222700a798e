/*
 * Runs the HTTP client against servers inside the test process and checks which outcomes are
 * replies and which are network errors. Blocking calls return the response directly, while Get
 * hands back a shared request that a worker completes and that a test polls with AwaitDone or a
 * task awaits across frames. A reply keeps its status, even 404 or 500; timeouts, oversized
 * bodies, refused redirects, malformed input and cancellation set isNetworkError. Several tests
 * read a server's request counter to prove that nothing was sent. CancelAll makes the client
 * refuse new requests, so a test calling it has to finish with ResetForTests.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/WorldFixture.h"

using engine::HttpClient;
using engine::HttpResponse;

namespace {

// Builds from the full range, so zero bytes inside the body are kept.
std::string Text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

// Polls like the main thread does; the guard only keeps a broken client from hanging the suite.
HttpResponse AwaitDone(const std::shared_ptr<engine::HttpRequest>& request) {
    // Ten seconds is well above the short timeouts used here. The test with a 30 second timeout
    // relies on cancellation to finish in time.
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(request->isDone());
    return request->response();
}

TEST(HttpClientTest, RepliesOfAnyStatusAreNotNetworkErrors) {
    LocalHttpServer server;
    // The explicit length keeps all five bytes; without it the string would end at the zero byte,
    // after "a".
    const std::string binary("a\0b\xff\xfe", 5);
    server.Reply("/ok", 200, "{\"x\":1}");
    server.Reply("/bytes", 200, binary, "application/octet-stream");
    server.Reply("/fail", 500, "{\"error\":\"internal\"}");

    struct Case {
        std::string path;
        int status;
        std::string body;
    } cases[] = {{"/ok", 200, "{\"x\":1}"}, {"/bytes", 200, binary}, {"/fail", 500, "{\"error\":\"internal\"}"}, {"/missing", 404, ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse r = HttpClient::GetBlocking(server.url(), c.path, 2.f);
        EXPECT_FALSE(r.isNetworkError) << r.error;
        EXPECT_EQ(r.status, c.status);
        // No handler was registered for the missing path, so its body is the server's own and is
        // not compared.
        if (c.status != 404) {
            EXPECT_EQ(Text(r), c.body);
        }
    }
    // The same through a request on a worker, and a trailing slash on the host is fine.
    HttpResponse r = AwaitDone(HttpClient::Get(server.url() + "/", "/bytes", 2.f));
    EXPECT_FALSE(r.isNetworkError) << r.error;
    EXPECT_EQ(Text(r), binary);
}

TEST(HttpClientTest, NothingListeningIsANetworkError) {
    std::string url = LocalHttpServer::UnusedUrl();
    HttpResponse blocking = HttpClient::GetBlocking(url, "/x", 2.f);
    EXPECT_TRUE(blocking.isNetworkError);
    EXPECT_FALSE(blocking.error.empty());
    HttpResponse r = AwaitDone(HttpClient::Get(url, "/x", 2.f));
    EXPECT_TRUE(r.isNetworkError);
    // Zero means that no status was ever received, which sets this apart from a server answering
    // with an error.
    EXPECT_EQ(r.status, 0);
}

TEST(HttpClientTest, ASlowServerTimesOutAndTheLateReplyIsDropped) {
    LocalHttpServer server;
    // Eight seconds against a timeout of 0.2: the reply cannot arrive in time, and a client that
    // waited for it would report success instead.
    server.ReplySlowly("/slow", std::chrono::seconds(8), "{\"late\":true}");
    EXPECT_TRUE(HttpClient::GetBlocking(server.url(), "/slow", 0.2f).isNetworkError);

    auto request = HttpClient::Get(server.url(), "/slow", 0.2f);
    HttpResponse r = AwaitDone(request);
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_TRUE(r.body.empty());
    EXPECT_TRUE(request->isDone());
}

TEST(HttpClientTest, RedirectsAreFollowedOnlyOnTheSameHost) {
    LocalHttpServer server, other;
    other.Reply("/elsewhere", 200, "{\"from\":\"other\"}");
    server.Reply("/final", 200, "{\"ok\":true}");
    // The handler runs long after this lambda has returned, so it keeps its own copy of location.
    auto redirect = [&](const std::string& path, std::string location) {
        server.server().Get(path, [location](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", location);
        });
    };
    redirect("/here", "/final");
    redirect("/absolute", server.url() + "/final");
    redirect("/away", other.url() + "/elsewhere");
    // This location begins with the server's full address, so comparing only the start of the text
    // would take it for the same host. The host must match as a whole.
    redirect("/lookalike", server.url() + ".evil.example/final");
    // Stays on the same host, so here it is the endless chain that has to end in an error.
    redirect("/loop", "/loop");
    HttpResponse here = HttpClient::GetBlocking(server.url(), "/here", 2.f);
    EXPECT_EQ(here.status, 200);
    EXPECT_EQ(std::string(here.body.begin(), here.body.end()), "{\"ok\":true}");
    EXPECT_EQ(HttpClient::GetBlocking(server.url(), "/absolute", 2.f).status, 200);
    for (const char* refused : {"/away", "/lookalike", "/loop"}) {
        HttpResponse r = HttpClient::GetBlocking(server.url(), refused, 2.f);
        EXPECT_TRUE(r.isNetworkError) << refused;
        EXPECT_TRUE(r.body.empty()) << refused;
    }
    // A refused redirect is not even tried: the second server saw no request.
    EXPECT_EQ(other.requests(), 0);
}

TEST(HttpClientTest, ABodyOverTheLimitIsANetworkError) {
    LocalHttpServer server;
    server.Reply("/big", 200, std::string(70000, 'x'));
    // The limit is 65536 bytes and the body has 70000. The error leaves the body empty instead of
    // cutting it at the limit.
    HttpResponse r = HttpClient::GetBlocking(server.url(), "/big", 2.f, 64 * 1024);
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_TRUE(r.body.empty());
    // A body of exactly the limit is still accepted.
    EXPECT_EQ(HttpClient::GetBlocking(server.url(), "/big", 2.f, 70000).body.size(), 70000u);
}

TEST(HttpClientTest, CancellingCutsOffASlowServerAtOnce) {
    LocalHttpServer server;
    server.ReplySlowly("/slow", std::chrono::seconds(20), "{}");
    // The timeout is longer than the server's 20 second delay, so neither of them can explain an
    // end within 3 seconds; only the cancellation can.
    auto request = HttpClient::Get(server.url(), "/slow", 30.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the worker is waiting on the reply
    // Taken before CancelAll, so time spent blocking inside that call counts as well.
    auto start = std::chrono::steady_clock::now();
    HttpClient::CancelAll();
    HttpResponse r = AwaitDone(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_TRUE(HttpClient::GetBlocking(server.url(), "/slow", 1.f).isNetworkError) << "new requests are refused";
    // The refusal outlasts this test, and without the reset every later request in the same
    // process would fail.
    HttpClient::ResetForTests();
}

TEST(HttpClientTest, HostsAndPathsThatAreNotPlainAreRefusedWithoutARequest) {
    LocalHttpServer server;
    server.Reply("/p", 200, "{}");
    std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // Each entry breaks one rule: no scheme or a foreign one, a path, query or user after the
    // scheme, a space, a port that is empty, zero, above 65535 or not a number, a broken bracketed
    // address, or no host at all.
    const std::string badHosts[] = {"",
                                    "ftp://" + hostPort,
                                    "http://" + hostPort + "/p",
                                    "http://" + hostPort + "?q=1",
                                    "http://user@" + hostPort,
                                    "http://127.0.0.1 :80",
                                    "http://127.0.0.1:",
                                    "http://127.0.0.1:0",
                                    "http://127.0.0.1:99999",
                                    "http://127.0.0.1:8a",
                                    "http://[::1",
                                    "http://[zz]:80",
                                    "http://"};
    for (auto& host : badHosts) {
        SCOPED_TRACE(host);
        auto request = HttpClient::Get(host, "/p", 1.f);
        EXPECT_TRUE(request->isDone()); // answered at once
        EXPECT_TRUE(request->response().isNetworkError);
    }
    // A path must start with a slash and hold no spaces or line breaks, as a space would split the
    // request line and a line break would begin a new header.
    for (const std::string path : {"p", "/p\r\nX-Evil: 1", "/p q", ""}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(HttpClient::GetBlocking("http://" + hostPort, path, 1.f).isNetworkError);
    }
    // Checked before the next call, which does reach the server.
    EXPECT_EQ(server.requests(), 0);
    // Scheme names ignore case, so this one is accepted. It also shows that the refusals above
    // were not caused by the server or its path.
    EXPECT_FALSE(HttpClient::GetBlocking("HTTP://" + hostPort, "/p", 1.f).isNetworkError);
}

// Fetches once from a task and records the frame on which the reply was handled; frameDone stays
// -1 until then.
class Fetcher : public engine::Component {
public:
    std::string url;
    HttpResponse result;
    int frameDone = -1;

    void Start() override { StartTask(Fetch()); }

private:
    engine::Task Fetch() {
        auto request = HttpClient::Get(url, "/ok", 2.f);
        // Suspends the task while frames keep running; the code below resumes once the request is
        // done.
        co_await request;
        result = request->response();
        // Set last, because the test takes a frameDone of zero or more as the sign that result is
        // filled.
        frameDone = int(engine::Time::frameCount());
    }
};

class HttpClientTaskTest : public WorldFixture {};

TEST_F(HttpClientTaskTest, ATaskWaitsForTheReplyAcrossFrames) {
    LocalHttpServer server;
    server.Reply("/ok", 200, "hello");
    auto* fetcher = engine::GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    // Setting the url after AddComponent is early enough, because Start waits for a frame to run.
    fetcher->url = server.url();
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fetcher->frameDone < 0 && std::chrono::steady_clock::now() < guard) {
        Frames(1);
        // Gives the worker real time to finish; frames alone could pass faster than the reply
        // arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Also catches the guard running out, which leaves frameDone at -1.
    ASSERT_GE(fetcher->frameDone, 1);
    EXPECT_FALSE(fetcher->result.isNetworkError);
    EXPECT_EQ(Text(fetcher->result), "hello");
}

} // namespace

TEST(HttpClientTest, CallsCarryTheirMethodHeadersAndBody) {
    LocalHttpServer local;
    std::string seen;
    local.server().Put("/v1/saves/A", [&](const httplib::Request& req, httplib::Response& res) {
        // Joins what arrived into one line, so a single comparison covers method, headers and
        // body. The handler runs on the server's thread, and seen is read only after the blocking
        // call has returned.
        seen = req.method + " " + req.get_header_value("Authorization") + " " + req.get_header_value("Content-Type") +
               " " + req.body;
        res.status = 409;
        res.set_content("{\"current\":null}", "application/json");
    });
    local.server().Post("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/elsewhere");
    });
    engine::HttpCall put;
    put.method = "PUT";
    put.path = "/v1/saves/A";
    put.headers = {{"Authorization", "Bearer abc"}};
    put.body = "{\"base\":null}";
    auto r = engine::HttpClient::SendBlocking(local.url(), put, 2.0f);
    EXPECT_FALSE(r.isNetworkError) << r.error;
    EXPECT_EQ(r.status, 409);
    // The call set no Content-Type, so application/json is what the client adds for a body.
    EXPECT_EQ(seen, "PUT Bearer abc application/json {\"base\":null}");
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "{\"current\":null}");

    engine::HttpCall post;
    post.method = "POST";
    post.path = "/moved";
    // The 307 comes back as an ordinary reply with its status, and the POST is not repeated at the
    // new location.
    EXPECT_EQ(engine::HttpClient::SendBlocking(local.url(), post, 2.0f).status, 307) << "only a GET follows a redirect";

    // Counted after the two calls above, so any growth would come from the malformed ones below.
    int before = local.requests();
    for (auto bad : {std::pair<std::string, std::string>{"X-A", "b\r\nX-Injected: 1"}, {"X-A\nB", "c"}, {"", "c"}}) {
        // Copied from the call that worked, so the header is the only thing that can cause the
        // refusal: a line break in the value, one in the name, or an empty name.
        engine::HttpCall call = put;
        call.headers = {bad};
        EXPECT_TRUE(engine::HttpClient::SendBlocking(local.url(), call, 2.0f).isNetworkError);
    }
    engine::HttpCall trace = put;
    // A method the client does not accept is refused in the same way, before anything is sent.
    trace.method = "TRACE";
    EXPECT_TRUE(engine::HttpClient::SendBlocking(local.url(), trace, 2.0f).isNetworkError);
    EXPECT_EQ(local.requests(), before);
}
