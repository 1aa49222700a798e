#pragma once
#include <atomic>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
inline std::atomic<unsigned long long> g_nextDelegateId{1};
}

// A callable with identity: two delegates are equal when they target the same member function on the
// same object (Bind), the same free function, or are copies of the same lambda delegate. That identity
// is what lets "remove first, then add" keep a handler from being subscribed twice.
template <class Sig> class Delegate;

template <class R, class... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    Delegate(R (*fn)(Args...)) : m_fn(fn), m_target(nullptr), m_key(reinterpret_cast<const void*>(fn)) {
        if (!fn) m_fn = nullptr;
    }
    // A lambda or other callable: its identity is this delegate and its copies.
    template <class F>
        requires(std::is_invocable_r_v<R, F, Args...> && !std::is_same_v<std::decay_t<F>, Delegate> &&
                 !std::is_pointer_v<std::decay_t<F>>)
    Delegate(F&& f)
        : m_fn(std::forward<F>(f)), m_target(nullptr), m_unique(detail::g_nextDelegateId.fetch_add(1)) {}

    template <auto Method, class C> static Delegate Bind(C* obj) {
        Delegate d;
        d.m_fn = [obj](Args... a) -> R { return (obj->*Method)(std::forward<Args>(a)...); };
        d.m_target = obj;
        d.m_key = reinterpret_cast<const void*>(&Thunk<Method>);
        return d;
    }
    // A lambda tied to an owner and a key of the caller's choosing (for example a slot name).
    template <class F> static Delegate Keyed(const void* owner, const void* key, F&& f) {
        Delegate d;
        d.m_fn = std::forward<F>(f);
        d.m_target = owner;
        d.m_key = key;
        return d;
    }

    R operator()(Args... a) const { return m_fn(std::forward<Args>(a)...); }
    explicit operator bool() const { return static_cast<bool>(m_fn); }
    bool operator==(const Delegate& o) const {
        if (!m_fn || !o.m_fn) return !m_fn && !o.m_fn;
        if (m_unique || o.m_unique) return m_unique == o.m_unique;
        return m_target == o.m_target && m_key == o.m_key;
    }
    const void* target() const { return m_target; }

private:
    template <auto Method> static void Thunk() {}

    std::function<R(Args...)> m_fn;
    const void* m_target = nullptr;
    const void* m_key = nullptr;
    unsigned long long m_unique = 0;
};

using Action = Delegate<void()>;

} // namespace engine
