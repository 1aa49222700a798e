#pragma once
#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {
// What dynamic_cast answered for a (concrete component type, wanted type) pair. Every object of one
// concrete type has the same layout, so the answer is an offset, or none. The cast itself walks the
// class tree comparing type names; the table compares two pointers. Scene objects belong to the main
// thread, and so does the table.
class ComponentCastTable {
public:
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;

    // The remembered offset (or kNone) of the pair, or false when the pair is new.
    static bool Find(const std::type_info* from, const std::type_info* to, std::ptrdiff_t& offset) {
        const Table& t = Get();
        const size_t mask = t.slots.size() - 1;
        for (size_t i = Hash(from, to) & mask;; i = (i + 1) & mask) {
            const Slot& s = t.slots[i];
            if (s.from == from && s.to == to) {
                offset = s.offset;
                return true;
            }
            if (!s.from) return false;
        }
    }
    static void Remember(const std::type_info* from, const std::type_info* to, std::ptrdiff_t offset) {
        Table& t = Get();
        if ((t.used + 1) * 2 > t.slots.size()) {
            std::vector<Slot> old(t.slots.size() * 2);
            old.swap(t.slots);
            t.used = 0;
            for (const Slot& s : old)
                if (s.from) Insert(t, s);
        }
        Insert(t, {from, to, offset});
    }

private:
    struct Slot {
        const std::type_info* from = nullptr;
        const std::type_info* to = nullptr;
        std::ptrdiff_t offset = 0;
    };
    struct Table {
        std::vector<Slot> slots = std::vector<Slot>(256);
        size_t used = 0;
    };
    static Table& Get() {
        static Table table;
        return table;
    }
    static size_t Hash(const std::type_info* from, const std::type_info* to) {
        auto a = reinterpret_cast<uintptr_t>(from), b = reinterpret_cast<uintptr_t>(to);
        uint64_t h = (uint64_t(a) ^ (uint64_t(b) * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
        return size_t(h ^ (h >> 29));
    }
    static void Insert(Table& t, const Slot& slot) {
        const size_t mask = t.slots.size() - 1;
        size_t i = Hash(slot.from, slot.to) & mask;
        while (t.slots[i].from)
            i = (i + 1) & mask;
        t.slots[i] = slot;
        ++t.used;
    }
};
} // namespace detail

// dynamic_cast<T*>(c) for components, at the cost of a table look-up after the first time a concrete
// type is asked for T.
template <class T> T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    const std::type_info* from = &typeid(*c);
    const std::type_info* to = &typeid(T);
    std::ptrdiff_t offset;
    if (!detail::ComponentCastTable::Find(from, to, offset)) {
        T* cast = dynamic_cast<T*>(c);
        offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c)
                      : detail::ComponentCastTable::kNone;
        detail::ComponentCastTable::Remember(from, to, offset);
        return cast;
    }
    return offset == detail::ComponentCastTable::kNone
               ? nullptr
               : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}
template <class T> const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

} // namespace engine
