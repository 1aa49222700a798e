/*
 * Keeps a table of callable methods, filed by method name and then by registering type, and turns
 * JSON entries into calls in two stages. Compile checks an entry and parses its argument once; the
 * Binder it returns runs per instance, where it resolves the target and picks the first Invoker
 * that accepts it. Registrations must come before the templates naming them are compiled, because
 * the method lookup happens then and not at call time.
 */
#include "engine/ui/EventBindings.h"

#include "engine/core/Log.h"

namespace engine {

EventBindings& EventBindings::Get() {
    static EventBindings b;
    return b;
}

EventBindings::EventBindings() {
    Add<GameObject, bool>("GameObject", "SetActive", &GameObject::SetActive);
}

void EventBindings::Put(const std::string& typeName, const std::string& method, Entry e) {
    auto& list = m_methods[method];
    for (auto& r : list)
        if (r.typeName == typeName) {
            // Registering the same type and method again replaces the entry but keeps its place in
            // the order of trial.
            r.entry = std::move(e);
            return;
        }
    list.push_back({typeName, std::move(e)});
}

EventBindings::Binder EventBindings::Compile(const json& entry, const CompileContext& c) const {
    if (!entry.is_object() || !entry.contains("target") || !entry.contains("method") || !entry["method"].is_string())
        c.Fail("expected {\"target\": \"@path:Type\", \"method\": \"Name\"}");
    for (auto& [k, v] : entry.items())
        if (k != "target" && k != "method" && k != "argument") CompileContext{c.file, c.key + "." + k}.Fail("unknown key");
    ObjectReference target = ReadReference(entry["target"], CompileContext{c.file, c.key + ".target"});
    std::string method = entry["method"].get<std::string>();
    CompileContext mc{c.file, c.key + ".method"};
    auto it = m_methods.find(method);
    if (it == m_methods.end()) mc.Fail("no bindable method \"" + method + "\"");
    std::string typeName = target.typeName.empty() ? "GameObject" : target.typeName;
    const json* arg = entry.contains("argument") ? &entry["argument"] : nullptr;
    CompileContext ac{c.file, c.key + ".argument"};

    // The exact type first; otherwise every registering class, tried on the resolved target.
    std::vector<Invoker> invokers;
    for (auto& r : it->second)
        if (r.typeName == typeName) invokers.push_back(r.entry(arg, ac));
    // A method registered on a base class has no exact match for a derived target, so the
    // candidates are compiled now and the target's real class decides later. A candidate that
    // rejects the argument is dropped; the first such error surfaces only if no candidate is left.
    if (invokers.empty() && typeName != "GameObject") {
        std::string firstError;
        for (auto& r : it->second) {
            if (r.typeName == "GameObject") continue;
            try {
                invokers.push_back(r.entry(arg, ac));
            } catch (const Error& e) {
                if (firstError.empty()) firstError = e.what();
            }
        }
        if (invokers.empty() && !firstError.empty()) throw Error(firstError);
    }
    if (invokers.empty()) mc.Fail("\"" + method + "\" cannot be called on " + typeName);

    return [target, invokers, method, file = c.file](const InstanceContext& ic) -> BoundCall {
        Object* obj = target.typeName.empty() ? static_cast<Object*>(ic.ResolveObject(target.path))
                                              : static_cast<Object*>(ic.ResolveComponent(target.path, target.typeName));
        if (!obj) return {};
        for (auto& inv : invokers)
            if (BoundCall call = inv(obj, ic)) return call;
        Log::Error(file + ": \"" + method + "\" cannot be called on \"@" + target.path + "\"");
        return {};
    };
}

std::vector<EventBindings::Binder> EventBindings::CompileList(const json& list, const CompileContext& c) const {
    if (!list.is_array()) c.Fail("expected an array of {\"target\", \"method\"} entries");
    std::vector<Binder> out;
    // The index goes into the key, so an unknown "arg" in the first "onClick" entry is reported
    // under onClick[0].arg.
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(Compile(list[i], CompileContext{c.file, c.key + "[" + std::to_string(i) + "]"}));
    return out;
}

} // namespace engine
