#pragma once
#include <memory>

namespace engine {

// Shared between an object and every handle to it; cleared when the object is destroyed.
struct LifeBlock {
    bool alive = true;
};

// A weak, typed handle to a scene object or component. It reads as null once its target has been
// destroyed, so code that remembers "the bot" across frames never touches freed memory.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target), m_life(target ? target->lifeBlock() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_ptr(other.rawUnchecked()), m_life(other.life()) {}

    T* get() const { return m_life && m_life->alive ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { m_ptr = nullptr; m_life.reset(); }

    T* rawUnchecked() const { return m_ptr; }
    const std::shared_ptr<LifeBlock>& life() const { return m_life; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeBlock> m_life;
};

template <class To, class From> Ref<To> RefCast(const Ref<From>& r) { return Ref<To>(dynamic_cast<To*>(r.get())); }

} // namespace engine
