#pragma once
// A clean world per test, frames driven by hand, and the log captured so tests can assert on errors.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "support/WorldFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace coretest {

using Journal = std::vector<std::string>;

// Writes every hook it receives to a journal as "<id>.<Hook>", and runs optional per-test actions.
class Recorder : public engine::Component {
public:
    // With recordFrames off the three per-frame entries are left out, but onUpdate and
    // onLateUpdate still run. A null journal silences the component completely.
    Recorder(std::string id, Journal* journal, bool recordFrames = true)
        : id(std::move(id)), journal(journal), recordFrames(recordFrames) {}

    std::string id;
    Journal* journal;
    bool recordFrames;
    std::function<void(Recorder&)> onUpdate, onLateUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (recordFrames) Note("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (recordFrames) Note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const std::string& what) {
        if (journal) journal->push_back(id + "." + what);
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        engine::Log::SetConsoleEnabled(false);
        m_listener = engine::Log::AddListener(
            [this](engine::LogLevel level, const std::string& m, const std::string&) {
                if (level == engine::LogLevel::Error) errors.push_back(m);
            });
    }
    void TearDown() override {
        engine::Log::RemoveListener(m_listener);
        engine::Log::SetConsoleEnabled(true);
        ResetEngineState();
    }

    static void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine::Application::Get().Frame(1.0 / 60);
    }
    static engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
        return engine::World::Get().CreateGameObject(name, parent);
    }
    // Errors logged so far that contain `part`.
    int ErrorsContaining(const std::string& part) const {
        // Counts messages, not occurrences: a message that holds the text twice adds 1.
        int n = 0;
        for (auto& e : errors)
            n += e.find(part) != std::string::npos;
        return n;
    }
    std::string AllErrors() const {
        std::string out;
        for (auto& e : errors)
            out += e + "\n";
        return out;
    }

    std::vector<std::string> errors;
    // Outlives the test body: the world is cleared in TearDown and its OnDisable/OnDestroy land here.
    Journal journal;

private:
    int m_listener = 0;
};

} // namespace coretest
