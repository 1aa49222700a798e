#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace drift::DI {

// How the registry makes an instance of one type: a service is constructed and owned by the
// registry; a scene component is searched among the live objects and only referenced.
struct TypeInfo {
    std::type_index type;
    std::string fullName;
    std::string shortName;
    bool isSceneComponent;
    std::function<std::shared_ptr<void>()> construct;              // services
    std::function<engine::Component*()> find;                      // scene components
    std::function<void*(engine::Component*)> castComponent;        // Component* -> T*
};

// One registry value: an instance, an empty reference (a search that found nothing), or the
// sentinel stored while the type is being created.
struct Instance {
    enum class Kind { Object, Empty, Sentinel };
    Kind kind = Kind::Empty;
    std::shared_ptr<void> service;
    void* pointer = nullptr;
    std::shared_ptr<engine::LifeBlock> life; // scene components: turns dead with the object
    bool IsEmpty() const { return kind != Kind::Object || !pointer || (life && !life->alive); }
};

// The marker of an injected member: `Dependency<DB> m_db;`. It keeps a service alive and watches a
// scene component, so a member that received an instance keeps it after the registry forgets it.
template <class T> class Dependency {
public:
    T* get() const {
        if (m_life && !m_life->alive) return nullptr;
        return m_ptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void Assign(const Instance& i) {
        m_keepAlive = i.service;
        m_life = i.life;
        m_ptr = i.IsEmpty() ? nullptr : static_cast<T*>(i.pointer);
    }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<void> m_keepAlive;
    std::shared_ptr<engine::LifeBlock> m_life;
};

struct DependencyField {
    const TypeInfo* type;
    const void* address; // identity of the member, so a member is listed once
    std::function<void(const Instance&)> store;
};
using FieldList = std::vector<DependencyField>;

// A class that has dependency members. Its effective list is its own members, in declaration
// order, then its base class's (DI_DEFINE_DEPENDENCIES writes that chain).
class Injectable {
public:
    virtual ~Injectable() = default;
    virtual void CollectDependencies(FieldList&) {}
};

// A live component of T (or of a subclass) among the active objects, or null.
template <class T> engine::Component* FindLiveComponent();

template <class T> const TypeInfo& TypeOf();

class DependencyInjector {
public:
    template <class T> static T* Resolve() { return static_cast<T*>(ResolvePointer(TypeOf<T>())); }
    static Instance Resolve(const TypeInfo& type);
    static void* ResolvePointer(const TypeInfo& type);

    static void InjectObjectsInto(Injectable* target);
    static void MakeDependenciesInjected(engine::Component* component);
    // The list for the target's actual class (own members first, then the bases').
    static FieldList GetDependencyFields(Injectable* target);

    static void RemoveObject(const void* obj, const std::type_info& actualType);
    template <class T> static void RemoveObject(T* obj) {
        if (obj) RemoveObject(obj, typeid(*obj));
    }
    static void ClearAll();

private:
    static std::unordered_map<std::type_index, Instance>& Map();
};

std::string ShortTypeName(const std::string& fullName);
std::string DemangledName(const std::type_info& t);

template <class T> const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        std::string full = DemangledName(typeid(T));
        TypeInfo i{typeid(T), full, ShortTypeName(full), std::is_base_of_v<engine::Component, T>, {}, {}, {}};
        if constexpr (std::is_base_of_v<engine::Component, T>) {
            i.find = []() -> engine::Component* { return FindLiveComponent<T>(); };
            i.castComponent = [](engine::Component* c) -> void* { return static_cast<void*>(dynamic_cast<T*>(c)); };
        } else {
            i.construct = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        }
        return i;
    }();
    return info;
}

template <class T> void AddField(FieldList& out, Dependency<T>& member) {
    for (auto& f : out)
        if (f.address == &member) return;
    out.push_back({&TypeOf<T>(), &member, [&member](const Instance& i) { member.Assign(i); }});
}

template <class... Members> void Collect(FieldList& out, Members&... members) { (AddField(out, members), ...); }

} // namespace drift::DI

#include "engine/core/World.h"

template <class T> engine::Component* drift::DI::FindLiveComponent() { return engine::World::Get().FindObjectOfType<T>(); }

// In the class body: `DI_DECLARE_DEPENDENCIES();`. In the source file, after the includes that make
// the member types complete: `DI_DEFINE_DEPENDENCIES(GarageCanvas, BaseCanvas, m_dbManager, m_gdManager)`.
#define DI_DECLARE_DEPENDENCIES() void CollectDependencies(::drift::DI::FieldList& out) override
#define DI_DEFINE_DEPENDENCIES(Self, Base, ...)                                                                        \
    void Self::CollectDependencies(::drift::DI::FieldList& out) {                                                      \
        ::drift::DI::Collect(out, __VA_ARGS__);                                                                        \
        Base::CollectDependencies(out);                                                                                \
    }
