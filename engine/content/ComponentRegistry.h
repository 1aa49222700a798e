#pragma once
// Included by the files that register component types; it brings the full JSON header.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

using json = nlohmann::json;

// Where a template field is being compiled, for error messages.
struct CompileContext {
    std::string file;
    std::string key;
    [[noreturn]] void Fail(const std::string& what) const { throw Error(file + ": " + key + ": " + what); }
};

// How a field type is read from a template value. The result assigns the value into one copy.
template <class T, class Enable = void> struct FieldTraits;

template <class T> using FieldSetter = std::function<void(T&, const InstanceContext&)>;

template <class T> FieldSetter<T> ConstantSetter(T value) {
    return [value = std::move(value)](T& f, const InstanceContext&) { f = value; };
}

template <> struct FieldTraits<bool> {
    static FieldSetter<bool> Compile(const json& v, const CompileContext& c) {
        if (!v.is_boolean()) c.Fail("expected true or false");
        return ConstantSetter(v.get<bool>());
    }
};
template <class T> struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static FieldSetter<T> Compile(const json& v, const CompileContext& c) {
        if (!v.is_number_integer()) c.Fail("expected an integer");
        return ConstantSetter(v.get<T>());
    }
};
template <class T> struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static FieldSetter<T> Compile(const json& v, const CompileContext& c) {
        if (!v.is_number_integer()) c.Fail("expected an integer (enumeration value)");
        return ConstantSetter(static_cast<T>(v.get<int>()));
    }
};
template <class T> struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static FieldSetter<T> Compile(const json& v, const CompileContext& c) {
        if (!v.is_number()) c.Fail("expected a number");
        return ConstantSetter(v.get<T>());
    }
};
template <> struct FieldTraits<std::string> {
    static FieldSetter<std::string> Compile(const json& v, const CompileContext& c) {
        if (!v.is_string()) c.Fail("expected a string");
        return ConstantSetter(v.get<std::string>());
    }
};

float ReadFloat(const json& v, const CompileContext& c);
Vector2 ReadVector2(const json& v, const CompileContext& c);
Vector3 ReadVector3(const json& v, const CompileContext& c);
Quaternion ReadRotation(const json& v, const CompileContext& c); // [x,y,z] Euler degrees or [x,y,z,w]
Color ReadColor(const json& v, const CompileContext& c);        // {r,g,b,a}, [r,g,b(,a)] or "#rrggbb(aa)"

template <> struct FieldTraits<Vector2> {
    static FieldSetter<Vector2> Compile(const json& v, const CompileContext& c) { return ConstantSetter(ReadVector2(v, c)); }
};
template <> struct FieldTraits<Vector3> {
    static FieldSetter<Vector3> Compile(const json& v, const CompileContext& c) { return ConstantSetter(ReadVector3(v, c)); }
};
template <> struct FieldTraits<Quaternion> {
    static FieldSetter<Quaternion> Compile(const json& v, const CompileContext& c) {
        return ConstantSetter(ReadRotation(v, c));
    }
};
template <> struct FieldTraits<Color> {
    static FieldSetter<Color> Compile(const json& v, const CompileContext& c) { return ConstantSetter(ReadColor(v, c)); }
};
template <> struct FieldTraits<json> {
    static FieldSetter<json> Compile(const json& v, const CompileContext&) { return ConstantSetter(v); }
};
template <> struct FieldTraits<TemplateRef> {
    static FieldSetter<TemplateRef> Compile(const json& v, const CompileContext& c) {
        if (v.is_null()) return ConstantSetter(TemplateRef{});
        if (!v.is_string() || v.get<std::string>().rfind("res:", 0) != 0) c.Fail("expected \"res:<resource path>\"");
        return ConstantSetter(TemplateRef(v.get<std::string>().substr(4)));
    }
};

// "@path" (an object of the same template) or "@path:Type" (a component on it).
struct ObjectReference {
    std::string path;
    std::string typeName;
};
ObjectReference ReadReference(const json& v, const CompileContext& c);

template <> struct FieldTraits<Ref<GameObject>> {
    static FieldSetter<Ref<GameObject>> Compile(const json& v, const CompileContext& c) {
        if (v.is_null()) return ConstantSetter(Ref<GameObject>{});
        ObjectReference r = ReadReference(v, c);
        return [r](Ref<GameObject>& f, const InstanceContext& ic) { f = ic.ResolveObject(r.path); };
    }
};
template <class T> struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static FieldSetter<Ref<T>> Compile(const json& v, const CompileContext& c) {
        if (v.is_null()) return ConstantSetter(Ref<T>{});
        ObjectReference r = ReadReference(v, c);
        return [r](Ref<T>& f, const InstanceContext& ic) {
            if (!r.typeName.empty()) {
                f = dynamic_cast<T*>(ic.ResolveComponent(r.path, r.typeName));
            } else if (GameObject* go = ic.ResolveObject(r.path)) {
                f = go->GetComponent<T>();
            }
        };
    }
};
template <class T> struct FieldTraits<std::vector<T>> {
    static FieldSetter<std::vector<T>> Compile(const json& v, const CompileContext& c) {
        if (!v.is_array()) c.Fail("expected an array");
        std::vector<FieldSetter<T>> items;
        for (size_t i = 0; i < v.size(); ++i) {
            CompileContext ci{c.file, c.key + "[" + std::to_string(i) + "]"};
            items.push_back(FieldTraits<T>::Compile(v[i], ci));
        }
        return [items](std::vector<T>& f, const InstanceContext& ic) {
            f.clear();
            f.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i) items[i](f[i], ic);
        };
    }
};

// While a live object is copied: which object or component of the copy stands for each original.
class CopyContext {
public:
    void Add(const Object& original, Object& copy) { m_copies[&original] = &copy; }
    // The copy of original, or null when original lies outside the copied tree.
    Object* Find(const Object* original) const {
        auto it = m_copies.find(original);
        return it == m_copies.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> m_copies;
};

// How a field's value goes from an original to its copy: as it is, except references into the copied
// tree, which are pointed at the copy's own objects.
template <class T> struct FieldCopy {
    static T Copy(const T& v, const CopyContext&) { return v; }
};
template <class T> struct FieldCopy<Ref<T>> {
    static Ref<T> Copy(const Ref<T>& v, const CopyContext& c) {
        T* target = v.get();
        if (!target) return {};
        if (Object* copy = c.Find(target)) return Ref<T>(dynamic_cast<T*>(copy));
        return v;
    }
};
template <class T> struct FieldCopy<std::vector<T>> {
    static std::vector<T> Copy(const std::vector<T>& v, const CopyContext& c) {
        std::vector<T> out;
        out.reserve(v.size());
        for (const T& item : v) out.push_back(FieldCopy<T>::Copy(item, c));
        return out;
    }
};

// A registered component type: how to make one, which template fields it accepts, and how each
// field's live value is copied (fields read by hand without a copier are replayed from the template).
class ComponentType {
public:
    using FieldCompiler = std::function<FieldApplier(const json&, const CompileContext&)>;
    using FieldCopier = std::function<void(const Component& original, Component& copy, const CopyContext&)>;
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::unordered_map<std::string, FieldCompiler> fields;
    std::unordered_map<std::string, FieldCopier> copiers;
};

template <class C> class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& t) : m_type(t) {}

    template <class F> ComponentTypeBuilder& Field(const std::string& name, F C::*member) {
        m_type.fields[name] = [member](const json& v, const CompileContext& c) -> FieldApplier {
            auto set = FieldTraits<F>::Compile(v, c);
            return [member, set](Component& comp, const InstanceContext& ic) { set(static_cast<C&>(comp).*member, ic); };
        };
        m_type.copiers[name] = [member](const Component& original, Component& copy, const CopyContext& c) {
            static_cast<C&>(copy).*member = FieldCopy<F>::Copy(static_cast<const C&>(original).*member, c);
        };
        return *this;
    }
    // A field read by hand: compile(value, context) returns what to do with each copy. copy, when
    // given, takes the live value from an original to its copy; without it a copy of a live object
    // gets the template's value again.
    ComponentTypeBuilder& Custom(const std::string& name,
                                 std::function<std::function<void(C&, const InstanceContext&)>(const json&, const CompileContext&)> compile,
                                 std::function<void(const C& original, C& copy, const CopyContext&)> copy = {}) {
        m_type.fields[name] = [compile](const json& v, const CompileContext& c) -> FieldApplier {
            auto apply = compile(v, c);
            return [apply](Component& comp, const InstanceContext& ic) { apply(static_cast<C&>(comp), ic); };
        };
        if (copy)
            m_type.copiers[name] = [copy](const Component& original, Component& dst, const CopyContext& c) {
                copy(static_cast<const C&>(original), static_cast<C&>(dst), c);
            };
        else
            m_type.copiers.erase(name);
        return *this;
    }
    // Accept every field of an already registered base type.
    ComponentTypeBuilder& Inherit(const std::string& baseName);

private:
    ComponentType& m_type;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class C> ComponentTypeBuilder<C> Add(const std::string& name) {
        auto& t = m_types[name];
        t.name = name;
        t.create = [] { return std::make_unique<C>(); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        t.fields.clear();
        t.copiers.clear();
        return ComponentTypeBuilder<C>(t);
    }
    const ComponentType* Find(const std::string& name) const;
    // The registered name of a component's exact type, or its class name.
    std::string NameOf(const Component& c) const;

private:
    std::unordered_map<std::string, ComponentType> m_types;
};

template <class C> ComponentTypeBuilder<C>& ComponentTypeBuilder<C>::Inherit(const std::string& baseName) {
    if (const ComponentType* base = ComponentRegistry::Get().Find(baseName)) {
        for (auto& [k, f] : base->fields) m_type.fields.emplace(k, f);
        for (auto& [k, f] : base->copiers) m_type.copiers.emplace(k, f);
    }
    return *this;
}

} // namespace engine
