#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

// What came back from one GET. A network error means nothing usable came back at all (no host,
// no connection, failed name lookup, time-out); an HTTP error status is not one.
struct HttpResponse {
    bool isNetworkError = false;
    std::string error; // why, for the log; empty on success
    int status = 0;    // the HTTP status when there was a reply
    std::vector<std::uint8_t> body;
};

// One GET in flight. It runs on a worker thread; the main thread polls it (tasks `co_await` it).
// It is done at the latest when its time-out has passed on the wall clock, whatever the transfer
// is doing then, so a stalled server never holds up its caller.
class HttpRequest {
public:
    explicit HttpRequest(std::chrono::steady_clock::time_point deadline) : m_deadline(deadline) {}
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool isDone() const;
    // The reply once isDone(); it no longer changes after that.
    const HttpResponse& response() const;

    // The worker's side: the first result (reply or time-out) wins, later ones are dropped.
    void Complete(HttpResponse response);

private:
    mutable std::mutex m_mutex;
    mutable bool m_done = false;
    mutable HttpResponse m_response;
    std::chrono::steady_clock::time_point m_deadline;
};

// A request other than a plain GET: a JSON API call. Header names and values may not hold line
// breaks (refused as a network error).
struct HttpCall {
    std::string method = "GET"; // GET, PUT, POST or DELETE
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType = "application/json";
};

// Plain HTTP GET with a time-out. `host` comes from configuration: "http://name[:port]",
// "https://name[:port]" or a bare "name[:port]", which means https. Anything else (a path, a query,
// spaces) is refused as a network error without a request, and so is an empty host.
// Redirects are followed (at most three) only to the same scheme, host and port; a reply body larger
// than maxBodyBytes is a network error, read no further.
class HttpClient {
public:
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 1u << 20;

    static std::shared_ptr<HttpRequest> Get(const std::string& host, const std::string& path, float timeoutSeconds,
                                            std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES);
    // The same request on the calling thread (workers, tools).
    static HttpResponse GetBlocking(const std::string& host, const std::string& path, float timeoutSeconds,
                                    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES);
    // Any method, with headers and a body; only GETs follow redirects.
    static std::shared_ptr<HttpRequest> Send(const std::string& host, HttpCall call, float timeoutSeconds,
                                             std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES);
    static HttpResponse SendBlocking(const std::string& host, const HttpCall& call, float timeoutSeconds,
                                     std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES);
    // Cuts off every request in flight and refuses new ones (as network errors): the quit path calls it
    // so a slow server never keeps the process alive.
    static void CancelAll();
    // Accepts requests again (a new run of the application, tests).
    static void ResetForTests();
};

inline WaitUntil operator co_await(std::shared_ptr<HttpRequest> request) {
    return WaitUntil{[request] { return !request || request->isDone(); }};
}

} // namespace engine
