/*
 * Sets the ready flag before raising the event, so listeners that query it see true.
 */
#include "game/services/AssetBundlesLoader.h"

namespace drift {

engine::Event<> AssetBundlesLoader::onMainBundleIsLoaded;

void AssetBundlesLoader::LoadMainAssetBundle() {
    s_mainBundleIsLoaded = true;
    onMainBundleIsLoaded.Raise();
}

} // namespace drift
