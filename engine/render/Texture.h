#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/GpuResource.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

// Something a quad or a material can sample: a picture from pixels (Texture2D) or what a camera
// drew (RenderTexture). Texture coordinates put (0, 0) at the picture's bottom-left corner.
class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return m_width; }
    int height() const { return m_height; }
    FilterMode filterMode() const { return m_filter; }
    void setFilterMode(FilterMode f) { m_filter = f; }

    GpuResource* gpu() const { return m_gpu.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { m_gpu = std::move(r); }

protected:
    Texture(int w, int h) : m_width(w), m_height(h) {}
    int m_width = 0, m_height = 0;
    FilterMode m_filter = FilterMode::Bilinear;
    mutable std::unique_ptr<GpuResource> m_gpu;
};

} // namespace engine
