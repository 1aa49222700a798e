/*
 * Sends HTTP requests to a configured host, through httplib on worker threads in native builds and
 * through the browser's fetch under Emscripten. Send checks host, path and call, then returns a
 * shared HttpRequest at once; a worker running SendBlocking, or the fetch callback, later fills it
 * in through Complete. The caller polls isDone and then reads response. Failures to get a reply
 * come back as a response marked as a network error, while an HTTP status such as 404 is an
 * ordinary reply. Both builds keep a table of running requests, which CancelAll uses to end them
 * early.
 */
#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <map>
#else
#include <httplib.h>

#include "engine/platform/WorkerPool.h"
#endif

namespace engine {

namespace {

constexpr float kMinTimeout = 0.05f;

// The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

// Hosts come from configuration and the command line: only a scheme, a name and a port get through,
// so nothing typed there can change the request line or point it at another path.
// Returns "scheme://name[:port]".
std::optional<std::string> ParseHost(const std::string& host, std::string& why) {
    std::string rest = host;
    std::string scheme = "https";
    // The scheme has to come off first, since its colon and slashes would fail the checks on the
    // rest.
    if (auto sep = rest.find("://"); sep != std::string::npos) {
        scheme = rest.substr(0, sep);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
        if (scheme != "http" && scheme != "https") {
            why = "unsupported scheme \"" + scheme + "\"";
            return std::nullopt;
        }
        rest = rest.substr(sep + 3);
    }
    // One trailing slash is tolerated; "host//" still has a slash left and is refused below.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find_first_of("/?#@ ") != std::string::npos) {
        why = "only a scheme, a host name and a port are allowed";
        return std::nullopt;
    }
    std::string name, after;
    // An IPv6 address is full of colons, so its closing bracket marks where the name ends, not the
    // first colon. The brackets stay in the name; "[]" (close == 1) is refused.
    if (!rest.empty() && rest.front() == '[') { // [IPv6]
        auto close = rest.find(']');
        if (close == std::string::npos || close == 1) {
            why = "malformed host";
            return std::nullopt;
        }
        name = rest.substr(0, close + 1);
        after = rest.substr(close + 1);
        auto inside = name.substr(1, name.size() - 2);
        if (!std::all_of(inside.begin(), inside.end(), [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; })) {
            why = "malformed host";
            return std::nullopt;
        }
    } else {
        auto colon = rest.find(':');
        name = rest.substr(0, colon);
        // The colon stays in `after`, so both branches hand the port check the same form. That
        // check also refuses stray text behind a bracket, as in "[::1]x".
        after = colon == std::string::npos ? "" : rest.substr(colon);
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsHostChar)) {
            why = name.empty() ? "no host name" : "malformed host";
            return std::nullopt;
        }
    }
    std::string port;
    if (!after.empty()) {
        port = after.substr(1);
        // At most five digits, tested before std::stoi runs, so the conversion can neither throw
        // nor overflow. "host:" with nothing behind the colon is refused too.
        bool digits = after.front() == ':' && !port.empty() && port.size() <= 5 &&
                      std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
            why = "malformed port";
            return std::nullopt;
        }
    }
    return scheme + "://" + name + (port.empty() ? "" : ":" + port);
}

bool IsSafePath(const std::string& path) {
    // A space or line break would end the path early in the request line, so spaces and control
    // characters are refused, not escaped. Callers must encode them beforehand.
    if (path.empty() || path.front() != '/') return false;
    return std::none_of(path.begin(), path.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

// Method names must match exactly, in capitals. A line break in a header would start another
// header, and a colon in a name would move the point where its value begins. The browser build
// relies on this as well: it passes headers as "name:value" lines.
bool IsSafeCall(const HttpCall& call) {
    static const char* methods[] = {"GET", "PUT", "POST", "DELETE"};
    if (std::none_of(std::begin(methods), std::end(methods), [&](const char* m) { return call.method == m; })) return false;
    auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    if (!clean(call.contentType)) return false;
    return std::all_of(call.headers.begin(), call.headers.end(), [&](const auto& h) {
        return !h.first.empty() && clean(h.first) && h.first.find(':') == std::string::npos && clean(h.second);
    });
}

HttpResponse NetworkError(std::string why) {
    HttpResponse r;
    r.isNetworkError = true;
    r.error = std::move(why);
    return r;
}

// Zero, negative and non-finite timeouts all become the minimum, so the later conversions to whole
// seconds, milliseconds and clock ticks never see NaN or infinity. There is no upper limit.
float ClampTimeout(float seconds) { return std::isfinite(seconds) ? std::max(seconds, kMinTimeout) : kMinTimeout; }

} // namespace

// Polling is what makes a request time out: the first call at or after the deadline records the
// error itself, even if the worker is still busy. It therefore changes state despite being const.
bool HttpRequest::isDone() const {
    std::lock_guard lock(m_mutex);
    if (!m_done && std::chrono::steady_clock::now() >= m_deadline) {
        m_done = true;
        m_response = NetworkError("timed out");
    }
    return m_done;
}

// Read this only after isDone has returned true. From then on neither isDone nor Complete writes
// to the response, so the returned reference stays stable without the lock.
const HttpResponse& HttpRequest::response() const {
    std::lock_guard lock(m_mutex);
    return m_response;
}

void HttpRequest::Complete(HttpResponse response) {
    std::lock_guard lock(m_mutex);
    // The first outcome stands. A worker that finishes after the time-out or a cancellation has
    // its answer dropped here.
    if (m_done) return;
    m_done = true;
    m_response = std::move(response);
}

#ifndef __EMSCRIPTEN__
namespace {
// Requests in flight, so quitting can cut them off instead of waiting out a slow server.
struct InFlight {
    // Guards both the list and the flag, so a client is either listed before CancelAll walks the
    // list or refused because the flag is already set.
    std::mutex mutex;
    // Borrowed pointers: each client belongs to the SendBlocking call that listed it.
    std::vector<httplib::Client*> clients;
    bool cancelled = false;
};
InFlight& Flights() {
    static auto* f = new InFlight(); // workers may still finish after static destruction began
    return *f;
}

// Lists a client for as long as this object lives. It must be declared after the client, so that
// it is destroyed first and the list never holds a dead pointer. A refused client was never
// listed, and erasing it does nothing.
struct FlightRegistration {
    httplib::Client& client;
    bool refused = false;
    explicit FlightRegistration(httplib::Client& c) : client(c) {
        auto& f = Flights();
        std::lock_guard lock(f.mutex);
        refused = f.cancelled;
        if (!refused) f.clients.push_back(&client);
    }
    ~FlightRegistration() {
        auto& f = Flights();
        std::lock_guard lock(f.mutex);
        std::erase(f.clients, &client);
    }
};

// The path of a redirect that stays on `endpoint` (same scheme, host and port), or none.
std::optional<std::string> SameHostRedirect(const std::string& endpoint, const std::string& location) {
    if (location.empty()) return std::nullopt;
    if (location.front() == '/' && (location.size() < 2 || location[1] != '/')) return location;
    if (location.rfind(endpoint, 0) != 0) return std::nullopt;
    std::string rest = location.substr(endpoint.size());
    if (rest.empty()) return std::string("/");
    if (rest.front() != '/') return std::nullopt; // "https://host.evil" starts with "https://host"
    return rest;
}
} // namespace
#endif

HttpResponse HttpClient::GetBlocking(const std::string& host, const std::string& path, float timeoutSeconds,
                                     std::size_t maxBodyBytes) {
    HttpCall call;
    call.path = path;
    return SendBlocking(host, call, timeoutSeconds, maxBodyBytes);
}

// Runs the whole exchange on the calling thread and reports exceptions from it as network errors.
// Send also calls this for calls it has already found invalid, to get the matching refusal text.
HttpResponse HttpClient::SendBlocking(const std::string& host, const HttpCall& call, float timeoutSeconds,
                                      std::size_t maxBodyBytes) {
    const std::string& path = call.path;
    if (host.empty()) return NetworkError("no host configured");
    std::string why;
    auto endpoint = ParseHost(host, why);
    if (!endpoint) return NetworkError("refused host \"" + host + "\": " + why);
    if (!IsSafePath(path)) return NetworkError("refused path \"" + path + "\"");
    if (!IsSafeCall(call)) return NetworkError("refused a malformed " + call.method + " request");
#ifdef __EMSCRIPTEN__
    (void)timeoutSeconds;
    return NetworkError("a browser page cannot wait for a reply");
#else

    try {
        httplib::Client client(*endpoint);
        if (!client.is_valid()) return NetworkError("cannot reach " + *endpoint);
        FlightRegistration flight(client);
        if (flight.refused) return NetworkError("cancelled");
        // Splits the seconds for httplib: 8.25 becomes 8 s and 250000 µs. The limit applies to
        // connecting, reading and writing separately, so the exchange can outlast it; the deadline
        // in HttpRequest is what bounds the caller's wait.
        float t = ClampTimeout(timeoutSeconds);
        auto sec = static_cast<time_t>(t);
        auto usec = static_cast<time_t>((t - static_cast<float>(sec)) * 1e6f);
        client.set_connection_timeout(sec, usec);
        client.set_read_timeout(sec, usec);
        client.set_write_timeout(sec, usec);
        // Redirects are followed by hand, and only on the same scheme, host and port.
        client.set_follow_location(false);
        std::string target = path;
        // Each hop starts with a fresh request and response, so the body of a redirect never mixes
        // with the final one. The call's headers go out again each time, and staying on one
        // endpoint keeps them from reaching another host.
        for (int hop = 0;; ++hop) {
            HttpResponse r;
            bool tooLarge = false;
            httplib::Request req;
            req.method = call.method;
            req.path = target;
            for (const auto& [name, value] : call.headers) req.headers.emplace(name, value);
            if (call.method != "GET") {
                req.body = call.body;
                req.headers.emplace("Content-Type", call.contentType);
            }
            req.response_handler = [](const httplib::Response&) { return true; };
            req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
                // Tested before appending, so a body of exactly maxBodyBytes passes and the buffer
                // never exceeds it. Returning false makes httplib abort the transfer.
                if (r.body.size() + length > maxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
                r.body.insert(r.body.end(), data, data + length);
                return true;
            };
            auto result = client.send(req);
            // Comes before the general error check, because the aborted transfer also shows up as
            // a failed result and would hide the real reason.
            if (tooLarge) return NetworkError("the reply is larger than " + std::to_string(maxBodyBytes) + " bytes");
            if (!result) {
                // A client stopped by CancelAll fails like any broken connection; the flag tells
                // the two apart.
                bool cancelled = false;
                {
                    auto& f = Flights();
                    std::lock_guard lock(f.mutex);
                    cancelled = f.cancelled;
                }
                return NetworkError(cancelled ? std::string("cancelled") : httplib::to_string(result.error()));
            }
            r.status = result->status;
            // Only a GET is redirected. Other methods get the 3xx reply as it is, and so does a
            // GET whose reply has no Location, such as a 304.
            if (call.method != "GET" || r.status < 300 || r.status >= 400 || !result->has_header("Location")) return r;
            std::string location = result->get_header_value("Location");
            auto next = SameHostRedirect(*endpoint, location);
            if (!next || !IsSafePath(*next)) return NetworkError("refused a redirect to \"" + location + "\"");
            // Hops 0, 1 and 2 may each lead on, so at most three redirects are followed and four
            // requests sent.
            if (hop >= 3) return NetworkError("too many redirects");
            target = *next;
        }
    } catch (const std::exception& e) {
        return NetworkError(e.what());
    }
#endif
}

#ifdef __EMSCRIPTEN__
namespace {
// Requests the browser is fetching, by the id its callback brings back.
struct WebFlight {
    // Weak, so a caller that lets go of its request also gives up the answer, and the callback
    // finds nothing to complete.
    std::weak_ptr<HttpRequest> request;
    std::size_t maxBodyBytes = 0;
};
// Has no lock: Send and CancelAll must run on the main thread, where the callback arrives.
std::map<int, WebFlight>& InFlight() {
    static std::map<int, WebFlight> requests;
    return requests;
}

// The browser's fetch; the answer comes back through drift_web_http_done on the main thread.
EM_JS(void, drift_web_fetch, (int id, const char* url, int timeoutMs, const char* method, const char* headerLines,
                               const char* body, int bodySize), {
    var abort = new AbortController();
    var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    function done(status, bytes, error) {
        clearTimeout(timer);
        // At least one byte is allocated, so an empty body still has a real pointer.
        var data = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, data);
        // Stays 0, a null pointer in C++, when there is no error; that is how the callback tells a
        // reply from a failure.
        var text = 0;
        if (error !== null) {
            var length = lengthBytesUTF8(error) + 1;
            text = _malloc(length);
            stringToUTF8(error, text, length);
        }
        // The callback copies what it needs before it returns, so both buffers can be freed
        // straight after.
        _drift_web_http_done(id, status, data, bytes.length, text);
        _free(data);
        if (text) _free(text);
    }
    var init = {signal: abort.signal, redirect: "follow", credentials: "omit", method: UTF8ToString(method)};
    var headers = {};
    UTF8ToString(headerLines).split("\n").forEach(function(line) {
        // Splits at the first colon only, so "X:a:b" gives the value "a:b". The empty piece after
        // the last line break has no colon and is skipped.
        var colon = line.indexOf(":");
        if (colon > 0) headers[line.substring(0, colon)] = line.substring(colon + 1);
    });
    init.headers = headers;
    if (init.method !== "GET") init.body = HEAPU8.slice(body, body + bodySize);
    fetch(UTF8ToString(url), init)
        .then(function(reply) {
            // Statuses such as 404 or 500 arrive here as well; fetch rejects only when no reply
            // came, for instance after the timer's abort.
            return reply.arrayBuffer().then(function(body) { done(reply.status, new Uint8Array(body), null); });
        })
        .catch(function(e) { done(0, new Uint8Array(0), String((e && e.message) || e)); });
});
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void drift_web_http_done(int id, int status, const std::uint8_t* data, int size,
                                                         const char* error) {
    auto it = InFlight().find(id);
    // An id that CancelAll has already cleared is ignored.
    if (it == InFlight().end()) return;
    auto request = it->second.request.lock();
    const std::size_t maxBodyBytes = it->second.maxBodyBytes;
    // The entry goes before any outcome is handled, so every path below leaves the table tidy. The
    // limit was copied out first because erasing invalidates the iterator.
    InFlight().erase(it);
    if (!request) return;
    if (error) {
        request->Complete(NetworkError(error));
        return;
    }
    // The browser has already loaded the whole body by now; the check only keeps an oversized one
    // from being handed on.
    if (maxBodyBytes && static_cast<std::size_t>(size) > maxBodyBytes) {
        request->Complete(NetworkError("reply body over " + std::to_string(maxBodyBytes) + " bytes"));
        return;
    }
    HttpResponse r;
    r.status = status;
    r.body.assign(data, data + size);
    request->Complete(std::move(r));
}
#endif

// In native builds the flag stays set, so later requests are refused as "cancelled" until
// ResetForTests. In a browser only the requests running now are ended.
void HttpClient::CancelAll() {
#ifdef __EMSCRIPTEN__
    // The browser's fetches run on; their answers find no request waiting.
    auto flights = std::move(InFlight());
    // A moved-from map is only guaranteed to be valid, not empty, hence the explicit clear.
    InFlight().clear();
    for (auto& [id, flight] : flights)
        if (auto request = flight.request.lock()) request->Complete(NetworkError("cancelled"));
#else
    auto& f = Flights();
    std::lock_guard lock(f.mutex);
    f.cancelled = true;
    // Stopping under the lock keeps each pointer alive: a finishing call needs the same mutex to
    // unlist its client before destroying it.
    for (auto* c : f.clients) c->stop();
#endif
}

void HttpClient::ResetForTests() {
#ifndef __EMSCRIPTEN__
    auto& f = Flights();
    std::lock_guard lock(f.mutex);
    f.cancelled = false;
#endif
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& host, const std::string& path, float timeoutSeconds,
                                             std::size_t maxBodyBytes) {
    HttpCall call;
    call.path = path;
    return Send(host, std::move(call), timeoutSeconds, maxBodyBytes);
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& host, HttpCall call, float timeoutSeconds,
                                              std::size_t maxBodyBytes) {
    const std::string path = call.path;
    float t = ClampTimeout(timeoutSeconds);
    // The clock starts here, so time spent waiting for a free worker counts against the timeout.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(t));
    auto request = std::make_shared<HttpRequest>(deadline);
    // Refusals are answered at once, without a worker.
    std::string why;
    if (host.empty() || !ParseHost(host, why) || !IsSafePath(path) || !IsSafeCall(call)) {
        // SendBlocking repeats these checks and fails on the same one, before any network use, so
        // it returns at once with the reason.
        request->Complete(SendBlocking(host, call, t, maxBodyBytes));
        return request;
    }
#ifdef __EMSCRIPTEN__
    static int nextId = 1;
    int id = nextId++;
    // Must be in the table before the fetch starts, since the callback finds its request by this
    // id.
    InFlight()[id] = {request, maxBodyBytes};
    std::string headerLines;
    for (const auto& [name, value] : call.headers) headerLines += name + ":" + value + "\n";
    if (call.method != "GET") headerLines += "Content-Type:" + call.contentType + "\n";
    // These pointers are good only during the call. The script turns the strings into its own and
    // slices a copy of the body before returning, so nothing here has to outlive the fetch.
    drift_web_fetch(id, (*ParseHost(host, why) + path).c_str(), static_cast<int>(t * 1000), call.method.c_str(),
                    headerLines.c_str(), call.body.data(), static_cast<int>(call.body.size()));
#else
    // The worker shares ownership of the request, so it can complete it even when the caller has
    // let go. It gets its own copy of the host and takes over the call, as Send returns long
    // before they may be used.
    bool queued = WorkerPool::Shared().Queue([request, host, call = std::move(call), t, maxBodyBytes] {
        request->Complete(SendBlocking(host, call, t, maxBodyBytes));
    });
    // Without this, a request no worker took would sit unanswered until its deadline.
    if (!queued) request->Complete(NetworkError("could not start the request"));
#endif
    return request;
}

} // namespace engine
