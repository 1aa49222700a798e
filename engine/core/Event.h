#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Error.h"

namespace engine {

// A typed event. Handlers are kept in subscription order and compared by delegate identity.
// Raise walks a snapshot, so handlers added or removed while it runs take effect next time;
// a handler that throws is logged and the rest still run.
template <class... Args> class Event {
public:
    using Handler = Delegate<void(Args...)>;

    void Add(const Handler& h) {
        if (h) m_handlers.push_back(h);
    }
    // Removes the most recently added equal handler, as multicast delegates do.
    void Remove(const Handler& h) {
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
            if (*it == h) {
                m_handlers.erase(std::next(it).base());
                return;
            }
    }
    // The idiom of every subscriber: never subscribed twice.
    void Subscribe(const Handler& h) {
        Remove(h);
        Add(h);
    }
    Event& operator+=(const Handler& h) { Add(h); return *this; }
    Event& operator-=(const Handler& h) { Remove(h); return *this; }

    void Raise(Args... args) const {
        if (m_handlers.empty()) return;
        // Most events have a handful of handlers, raised every frame: their snapshot stays on the stack.
        constexpr size_t kOnStack = 8;
        if (m_handlers.size() <= kOnStack) {
            std::array<Handler, kOnStack> snapshot;
            const size_t n = m_handlers.size();
            std::copy(m_handlers.begin(), m_handlers.end(), snapshot.begin());
            for (size_t i = 0; i < n; ++i) GuardedCall([&] { snapshot[i](args...); });
            return;
        }
        auto snapshot = m_handlers;
        for (auto& h : snapshot) GuardedCall([&] { h(args...); });
    }
    void operator()(Args... args) const { Raise(args...); }

    bool Contains(const Handler& h) const { return std::find(m_handlers.begin(), m_handlers.end(), h) != m_handlers.end(); }
    size_t Count() const { return m_handlers.size(); }
    bool Empty() const { return m_handlers.empty(); }
    void Clear() { m_handlers.clear(); }

private:
    std::vector<Handler> m_handlers;
};

} // namespace engine
