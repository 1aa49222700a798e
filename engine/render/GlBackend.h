#pragma once
// Internal to the render folder: the GL ES 3 implementation of RenderBackend.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

// GPU resources remember the context they were made in; one made in a context that is gone is
// neither used nor freed. The window calls these around its context's life.
void GlContextCreated();
void GlContextDestroyed();
bool GlContextAlive();
// Which context GPU resources made now belong to (0: none).
uint64_t GlContextGeneration();

// Needs a current GL ES 3 context.
std::unique_ptr<RenderBackend> CreateGlBackend();

// Compiles every built-in shader now; false (with the driver's log in `error`) when one fails.
bool GlCompileAllShaders(std::string& error);

// The GL program of a shader, compiled on first use in this context; 0 (logged) when it does not build.
class Shader;
unsigned GlProgramName(const Shader& shader);

} // namespace engine
