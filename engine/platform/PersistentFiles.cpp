/*
 * Browser builds call the page's Module.driftPersist hook if it exists; other builds do nothing.
 */
#include "engine/platform/PersistentFiles.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void PersistentFilesCommitted() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.driftPersist) Module.driftPersist();
    });
#endif
}

} // namespace engine
