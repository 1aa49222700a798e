/*
 * Finds or builds one shared instance per type and hands it to the fields that ask for it.
 * Injection collects a target's fields, resolves each field's type through the common map and
 * stores the result in the field. Scene components are looked up, other types are constructed, and
 * either outcome is cached until RemoveObject or ClearAll drops it.
 */
#include "game/framework/DependencyInjector.h"

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace drift::DI {

std::string DemangledName(const std::type_info& t) { return engine::Demangle(t.name()); }

std::string ShortTypeName(const std::string& fullName) {
    // "drift::GDManager" becomes "GDManager"; a name without a scope is returned whole.
    auto pos = fullName.rfind("::");
    return pos == std::string::npos ? fullName : fullName.substr(pos + 2);
}

std::unordered_map<std::type_index, Instance>& DependencyInjector::Map() {
    static std::unordered_map<std::type_index, Instance> m_instancesMap;
    return m_instancesMap;
}

Instance DependencyInjector::Resolve(const TypeInfo& type) {
    auto& map = Map();
    if (auto it = map.find(type.type); it != map.end()) {
        if (it->second.kind != Instance::Kind::Sentinel) return it->second; // an empty result stays empty
        throw engine::Error("Cyclic dependency detected in " + type.fullName);
    }
    Instance sentinel;
    sentinel.kind = Instance::Kind::Sentinel;
    // Marks the type as in progress before any search or construction, so a nested request for it
    // meets the sentinel and throws instead of recursing without end.
    map[type.type] = sentinel;

    Instance result;
    if (type.isSceneComponent) {
        engine::Component* found = type.find();
        std::string display = found ? found->name() + " (" + found->TypeName() + ")" : "";
        engine::Log::Info("Startup logging: DI searches for the instance of the type " + type.shortName +
                          ". Result = " + display);
        if (found) {
            result.kind = Instance::Kind::Object;
            // Cast to the type's own pointer before it is stored as void*, because a base class
            // address may differ from the object's.
            result.pointer = type.castComponent(found);
            result.life = found->lifeBlock();
        }
    } else {
        // A constructor that injects itself resolves here, which is how a cycle is detected.
        std::shared_ptr<void> made = type.construct();
        result.kind = Instance::Kind::Object;
        // Taken before the move below, which leaves made empty.
        result.pointer = made.get();
        result.service = std::move(made);
    }
    map[type.type] = result;
    return map[type.type];
}

void* DependencyInjector::ResolvePointer(const TypeInfo& type) {
    Instance i = Resolve(type);
    return i.IsEmpty() ? nullptr : i.pointer;
}

FieldList DependencyInjector::GetDependencyFields(Injectable* target) {
    FieldList list;
    if (target) target->CollectDependencies(list);
    return list;
}

void DependencyInjector::InjectObjectsInto(Injectable* target) {
    for (auto& field : GetDependencyFields(target)) field.store(Resolve(*field.type));
}

void DependencyInjector::MakeDependenciesInjected(engine::Component* component) {
    // Injectable is a separate base from Component, hence the dynamic_cast; a component without it
    // gives null, and nothing is injected.
    InjectObjectsInto(dynamic_cast<Injectable*>(component));
}

void DependencyInjector::RemoveObject(const void* obj, const std::type_info& actualType) {
    // The entry is found by type alone, so the next Resolve of that type searches or constructs
    // again.
    if (obj) Map().erase(std::type_index(actualType));
}

void DependencyInjector::ClearAll() { Map().clear(); }

} // namespace drift::DI
