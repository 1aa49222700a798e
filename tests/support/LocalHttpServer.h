#pragma once
// A real HTTP server on 127.0.0.1 and a free port, for tests of code that makes requests.
// The library is built with these switches and they change its types, so every file that includes
// it must see them.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    LocalHttpServer() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        Release();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return m_server; }
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int requests() const { return m_requests; }

    // Answers GET `path` with this status, body and content type.
    void Reply(const std::string& path, int status, std::string body, std::string contentType = "application/json") {
        m_server.Get(path, [this, status, body, contentType](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            res.status = status;
            res.set_content(body, contentType.c_str());
        });
    }
    // Answers GET `path` only after `delay`, or when the server is released (the end of the test).
    void ReplySlowly(const std::string& path, std::chrono::milliseconds delay, std::string body) {
        m_server.Get(path, [this, delay, body](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, delay, [this] { return m_released; });
            res.set_content(body, "application/json");
        });
    }

    // A URL on a port that nothing listens on (it was free a moment ago).
    static std::string UnusedUrl() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }

private:
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};
