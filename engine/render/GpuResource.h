#pragma once

namespace engine {

// What the GPU backend keeps for a CPU-side asset (buffers of a mesh, a texture, a target).
// The asset owns it, so the GPU copy goes away with the asset; a copy made in another (since
// destroyed) GL context knows that and neither frees nor uses the stale names.
class GpuResource {
public:
    virtual ~GpuResource() = default;
};

} // namespace engine
