#pragma once
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"

// The engine's world, clock, input, scenes and frame loop as a fresh process has them.
inline void ResetEngineState() {
    engine::World::Get().Clear();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::SceneManager::Reset();
    engine::Application::Get().Reset();
}

// A clean world and clock for each test, and frames of exactly 1/60 s.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetEngine(); }
    void TearDown() override { ResetEngine(); }

    static void ResetEngine() { ResetEngineState(); }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Application::Get().Frame(1.0 / 60.0);
    }
    // Frames until `seconds` of real time have passed.
    static void RunSeconds(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }
};
