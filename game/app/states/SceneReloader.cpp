/*
 * Reloads the active scene by a detour through an empty one, run as a task on a temporary object
 * that destroys itself at the end.
 */
#include "game/app/states/SceneReloader.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

void SceneReloader::Reload() { engine::GameObject::Create("SceneReloader")->AddComponent<SceneReloader>(); }

void SceneReloader::Start() { StartTask(Run()); }

engine::Task SceneReloader::Run() {
    // The task runs on this object, so it has to survive both scene loads.
    engine::DontDestroyOnLoad(gameObject());
    // Read before "Empty" is loaded, while the active scene is still the one to return to.
    std::string scene = engine::SceneManager::activeSceneName();
    engine::SceneManager::LoadScene("Empty");
    co_await engine::WaitForSeconds{0.1f};
    // Releasing unreferenced memory: cached templates go, so the reload reads content afresh.
    engine::Resources::ClearCache();
    DI::DependencyInjector::ClearAll();
    engine::SceneManager::LoadScene(scene);
    co_await engine::WaitForSeconds{1.f};
    engine::Destroy(gameObject());
}

} // namespace drift
