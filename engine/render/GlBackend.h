#pragma once
// Internal to the render folder: the GL ES 3 implementation of RenderBackend.
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

// GPU resources remember the context they were made in; one made in a context that is gone is
// neither used nor freed. The window calls these around its context's life.
void GlContextCreated();
void GlContextDestroyed();
bool GlContextAlive();

// Needs a current GL ES 3 context.
std::unique_ptr<RenderBackend> CreateGlBackend();

// Compiles every built-in shader now; false (with the driver's log in `error`) when one fails.
bool GlCompileAllShaders(std::string& error);

} // namespace engine
