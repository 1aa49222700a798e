#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Tyre trails as a ring buffer of quads in world space (the object's own transform is ignored;
// the game parks it below the world). Each mark joins the previous mark of its trail with one
// quad; when the ring is full the oldest quad is reused.
class SkidMarks : public Renderer {
public:
    struct Mark {
        Vector3 position, normal;
        Vector3 left, right; // the trail's edges at this mark
        float intensity = 0;
        int previous = -1;
        bool live = false;
    };

    int maxMarks = 1024;
    float markWidth = 0.35f;
    float groundOffset = 0.02f; // lift above the surface against z-fighting
    float minDistance = 0.1f;   // closer marks are skipped (the trail keeps its last index)
    Color color{0.08f, 0.08f, 0.08f, 0.85f};
    // The caller's previous index for its trail (-1: the trail is broken).
    int lastIndex = -1;

    // Adds a mark at `position` on a surface with `normal`, joined to mark `previous` (-1 starts a
    // new trail). Returns the new mark's index, `previous` when the mark was too close to it, and
    // -1 for zero intensity (which also breaks the trail).
    int AddSkidMark(Vector3 position, Vector3 normal, float intensity, int previous);
    void Clear();

    int markCount() const;
    int capacity() const { return int(m_marks.size()); }
    const Mark& mark(int index) const { return m_marks.at(size_t(index)); }
    // Four vertices per mark; a mark that starts a trail has a collapsed quad.
    const std::shared_ptr<Mesh>& mesh() const { return m_mesh; }

    // The ring in runs of kChunkMarks quads, each with the bounds of the quads in it that draw
    // anything: a long trail is mostly out of view, and only the runs in view need drawing.
    static constexpr int kChunkMarks = 64;
    struct Chunk {
        Bounds bounds;
        bool drawn = false; // holds a quad that covers pixels
        bool stale = false; // written since its bounds were found
    };
    // Bounds are found again for the runs written since the last call: a frame that is not drawn
    // (headless) never pays for them.
    const std::vector<Chunk>& chunks() const;

    Bounds bounds() const override;

private:
    void Allocate();
    void WriteQuad(int index, const Mark* from, const Mark& to);
    void UpdateChunk(Chunk& c, int chunk) const;

    std::vector<Mark> m_marks;
    int m_next = 0;
    std::shared_ptr<Mesh> m_mesh;
    mutable std::vector<Chunk> m_chunks;
    mutable bool m_chunksStale = false;
    Bounds m_bounds;
    bool m_hasBounds = false;
};

} // namespace engine
