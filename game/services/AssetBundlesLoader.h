#pragma once
#include "engine/core/Event.h"

namespace drift {

// The "main content is ready" flag the application waits for before it opens the garage. The
// content ships inside the application, so loading is immediate.
class AssetBundlesLoader {
public:
    static bool MainBundleIsLoaded() { return s_mainBundleIsLoaded; }
    static engine::Event<> onMainBundleIsLoaded;

    static void LoadMainAssetBundle();
    static void ResetForTests() { s_mainBundleIsLoaded = false; }

private:
    static inline bool s_mainBundleIsLoaded = false;
};

} // namespace drift
