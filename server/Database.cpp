/*
 * Lends connections and opens them on demand: Take reuses an idle one, opens another while fewer
 * than m_size exist, or blocks until a Lease's destructor returns one through Give.
 */
#include "Database.h"

namespace drift::server {

ConnectionPool::ConnectionPool(Factory factory, int size) : m_factory(std::move(factory)), m_size(size < 1 ? 1 : size) {}

ConnectionPool::Lease::~Lease() { m_pool.Give(std::move(m_connection), m_discard); }

ConnectionPool::Lease ConnectionPool::Take() {
    std::unique_lock lock(m_mutex);
    m_free.wait(lock, [&] { return !m_idle.empty() || m_open < m_size; });
    if (!m_idle.empty()) {
        auto c = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(c));
    }
    // Counted before unlocking, so a slow connect holds up no other thread and m_size still cannot
    // be exceeded.
    ++m_open;
    lock.unlock();
    try {
        return Lease(*this, m_factory());
    } catch (...) {
        std::lock_guard again(m_mutex);
        --m_open;
        m_free.notify_one();
        throw;
    }
}

void ConnectionPool::Give(std::unique_ptr<Connection> c, bool discard) {
    std::lock_guard lock(m_mutex);
    if (!c) return;
    if (discard)
        --m_open;
    else
        m_idle.push_back(std::move(c));
    m_free.notify_one();
}

} // namespace drift::server
