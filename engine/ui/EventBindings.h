#pragma once
// Included by the files that register bindable methods; it brings the full JSON header.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Event.h"

namespace engine {

// The value an event passes to a bound method that takes no fixed argument.
using EventArgument = std::variant<std::monostate, bool, int, float, Vector2, std::string>;
using BoundCall = std::function<void(const EventArgument&)>;

// Methods a template may bind a widget event to, by type and method name:
//   "onClick": [{"target": "@:QuitPanel", "method": "OnYesButtonClick"},
//               {"target": "@Title", "method": "SetActive", "argument": false},
//               {"target": "@:BaseGUIPanel", "method": "PlayButtonPressAnimation", "argument": "@Ok:Button"}]
// A method takes nothing, or one value: the fixed "argument" (read like a component field, so
// numbers, strings, colours and "@path" references work), else the event's own value. A method
// registered on a base class is found for targets of derived types. "GameObject.SetActive" is
// built in (target "@path" without a type).
class EventBindings {
public:
    static EventBindings& Get();

    template <class C> void Add(const std::string& typeName, const std::string& method, void (C::*fn)());
    template <class C, class A> void Add(const std::string& typeName, const std::string& method, void (C::*fn)(A));

    // One "target/method/argument" entry, compiled once per template; the result binds a copy.
    using Binder = std::function<BoundCall(const InstanceContext&)>;
    Binder Compile(const json& entry, const CompileContext& c) const;
    // A JSON array of entries.
    std::vector<Binder> CompileList(const json& list, const CompileContext& c) const;

private:
    EventBindings();
    // Given the fixed argument (or null), how to make the call for a resolved target; the call is
    // empty when the target is not of the registering class.
    using Invoker = std::function<BoundCall(Object* target, const InstanceContext&)>;
    using Entry = std::function<Invoker(const json* argument, const CompileContext&)>;
    struct Registered {
        std::string typeName;
        Entry entry;
    };
    void Put(const std::string& typeName, const std::string& method, Entry e);
    std::unordered_map<std::string, std::vector<Registered>> m_methods; // by method name
};

namespace detail {
template <class D> D FromEvent(const EventArgument& ev) {
    if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&ev)) return *f;
        if (auto* i = std::get_if<int>(&ev)) return float(*i);
        if (auto* b = std::get_if<bool>(&ev)) return *b ? 1.f : 0.f;
        return 0.f;
    } else if constexpr (std::is_same_v<D, int>) {
        if (auto* i = std::get_if<int>(&ev)) return *i;
        if (auto* f = std::get_if<float>(&ev)) return int(*f);
        if (auto* b = std::get_if<bool>(&ev)) return *b ? 1 : 0;
        return 0;
    } else if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, Vector2> || std::is_same_v<D, std::string>) {
        if (auto* v = std::get_if<D>(&ev)) return *v;
        return D{};
    } else {
        return D{};
    }
}

inline EventArgument ToEventArgument() { return {}; }
template <class A> EventArgument ToEventArgument(const A& a) {
    if constexpr (std::is_constructible_v<EventArgument, A>) return EventArgument(a);
    else return {};
}
} // namespace detail

template <class C> void EventBindings::Add(const std::string& typeName, const std::string& method, void (C::*fn)()) {
    Put(typeName, method, [fn](const json* arg, const CompileContext& c) -> Invoker {
        if (arg) c.Fail("this method takes no argument");
        return [fn](Object* target, const InstanceContext&) -> BoundCall {
            C* t = dynamic_cast<C*>(target);
            if (!t) return {};
            return [ref = Ref<C>(t), fn](const EventArgument&) {
                if (C* o = ref.get()) (o->*fn)();
            };
        };
    });
}

template <class C, class A>
void EventBindings::Add(const std::string& typeName, const std::string& method, void (C::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    Put(typeName, method, [fn](const json* arg, const CompileContext& c) -> Invoker {
        if constexpr (std::is_pointer_v<D>) {
            // An object or component argument: always fixed, resolved inside the copy.
            using T = std::remove_pointer_t<D>;
            if (!arg) c.Fail("this method needs an \"argument\" (\"@path\" or \"@path:Type\")");
            auto setter = FieldTraits<Ref<T>>::Compile(*arg, c);
            return [fn, setter](Object* target, const InstanceContext& ic) -> BoundCall {
                C* t = dynamic_cast<C*>(target);
                if (!t) return {};
                Ref<T> value;
                setter(value, ic);
                return [ref = Ref<C>(t), value, fn](const EventArgument&) {
                    if (C* o = ref.get()) (o->*fn)(value.get());
                };
            };
        } else {
            std::function<void(D&, const InstanceContext&)> setter;
            if (arg) setter = FieldTraits<D>::Compile(*arg, c);
            return [fn, setter](Object* target, const InstanceContext& ic) -> BoundCall {
                C* t = dynamic_cast<C*>(target);
                if (!t) return {};
                std::shared_ptr<D> fixed;
                if (setter) {
                    fixed = std::make_shared<D>();
                    setter(*fixed, ic);
                }
                return [ref = Ref<C>(t), fixed, fn](const EventArgument& ev) {
                    if (C* o = ref.get()) (o->*fn)(fixed ? *fixed : detail::FromEvent<D>(ev));
                };
            };
        }
    });
}

// A template field ("onClick", "onValueChanged") that binds entries to an event member.
template <class C, class... Args>
ComponentTypeBuilder<C>& EventField(ComponentTypeBuilder<C>& b, const std::string& name, Event<Args...> C::*member) {
    return b.Custom(name, [member](const json& v, const CompileContext& c) {
        auto binders = std::make_shared<std::vector<EventBindings::Binder>>(EventBindings::Get().CompileList(v, c));
        return [member, binders](C& comp, const InstanceContext& ic) {
            for (auto& binder : *binders) {
                BoundCall call = binder(ic);
                if (!call) continue;
                (comp.*member).Add(Delegate<void(Args...)>::Keyed(
                    &comp, &binder, [call](Args... a) { call(detail::ToEventArgument(a...)); }));
            }
        };
    });
}

} // namespace engine
