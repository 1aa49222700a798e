#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Task.h"

namespace engine {

// Scenes by name. A scene is the file assets/Scenes/NAME.scene.json (a list of template instances
// and inline objects) or a builder registered in code (test scenes). Loading one destroys every
// object that is not persistent, builds the new objects and raises sceneLoaded.
class SceneManager {
public:
    using Builder = std::function<void()>;

    static void RegisterScene(const std::string& name, Builder builder);
    static bool SceneExists(const std::string& name);

    // Takes effect at the end of the current frame (at once outside the frame loop).
    static void LoadScene(const std::string& name);
    // Over several frames: the file is read and parsed first, the switch happens at a frame end.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static const std::string& activeSceneName();
    static bool isLoading();

    static Event<const std::string&> sceneLoaded;

    // Loop side.
    static void SetInFrame(bool inFrame);
    static void ProcessEndOfFrame();
    static void Reset();

private:
    static void LoadNow(const std::string& name);
};

} // namespace engine
