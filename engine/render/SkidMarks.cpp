/*
 * Turns a stream of contact points into a ribbon of quads held in one dynamic mesh. Marks sit in a
 * ring: AddSkidMark takes the next slot, overwriting the oldest once the ring is full, and
 * WriteQuad fills the four vertices that belong to that slot. Callers pass the returned index back
 * as previous to continue a trail. Each write flags its chunk as stale, and chunks() recomputes
 * the bounds of flagged chunks when asked.
 */
#include "engine/render/SkidMarks.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void SkidMarks::Allocate() {
    // With a single slot each mark would overwrite its predecessor, and no quad could ever join
    // two marks.
    int n = std::max(maxMarks, 2);
    m_marks.assign(size_t(n), Mark{});
    m_next = 0;
    std::vector<MeshVertex> v(size_t(n) * 4);
    std::vector<uint32_t> idx;
    idx.reserve(size_t(n) * 6);
    for (uint32_t i = 0; i < uint32_t(n); ++i) {
        uint32_t b = i * 4;
        // Slot 1 gives 4, 5, 6, 4, 6, 7. The indices stay fixed; later writes touch vertices only.
        for (uint32_t k : {b, b + 1, b + 2, b, b + 2, b + 3}) idx.push_back(k);
    }
    m_mesh = std::make_shared<Mesh>(std::move(v), std::move(idx));
    m_mesh->setDynamic(true);
    m_chunks.assign(size_t((n + kChunkMarks - 1) / kChunkMarks), Chunk{});
    m_chunksStale = false;
    m_hasBounds = false;
}

// Emptying m_marks makes the next AddSkidMark allocate again, with the maxMarks of that moment.
void SkidMarks::Clear() {
    m_marks.clear();
    m_mesh.reset();
    m_chunks.clear();
    m_chunksStale = false;
    m_next = 0;
    m_hasBounds = false;
    lastIndex = -1;
}

int SkidMarks::markCount() const {
    return int(std::count_if(m_marks.begin(), m_marks.end(), [](const Mark& m) { return m.live; }));
}

void SkidMarks::WriteQuad(int index, const Mark* from, const Mark& to) {
    auto& v = m_mesh->vertices();
    MeshVertex* q = &v[size_t(index) * 4];
    Color32 c = Color32::From(color);
    auto shade = [&](float intensity) {
        Color32 s = c;
        s.a = uint8_t(float(c.a) * std::clamp(intensity, 0.f, 1.f));
        return s;
    };
    if (!from) {
        // A trail's first mark collapses to one point with zero alpha, which also erases the quad
        // the slot held before.
        for (int k = 0; k < 4; ++k) q[k] = {to.position, to.normal, shade(0), {0, 0}};
    } else {
        // Back-left, front-left, front-right, back-right: clockwise seen along -normal.
        q[0] = {from->left, from->normal, shade(from->intensity), {0, 0}};
        q[1] = {to.left, to.normal, shade(to.intensity), {0, 1}};
        q[2] = {to.right, to.normal, shade(to.intensity), {1, 1}};
        q[3] = {from->right, from->normal, shade(from->intensity), {1, 0}};
    }
    m_mesh->MarkVerticesChanged(size_t(index) * 4, 4);
    m_chunks[size_t(index / kChunkMarks)].stale = true;
    m_chunksStale = true;
}

const std::vector<SkidMarks::Chunk>& SkidMarks::chunks() const {
    if (m_chunksStale) {
        for (size_t i = 0; i < m_chunks.size(); ++i)
            if (m_chunks[i].stale) UpdateChunk(m_chunks[i], int(i));
        m_chunksStale = false;
    }
    return m_chunks;
}

void SkidMarks::UpdateChunk(Chunk& c, int chunk) const {
    // The quads of a chunk are overwritten one at a time, so its bounds are found again from what
    // it holds now.
    c.stale = false;
    c.drawn = false;
    const auto& v = m_mesh->vertices();
    size_t end = std::min(m_marks.size(), size_t(chunk + 1) * kChunkMarks);
    for (size_t i = size_t(chunk) * kChunkMarks; i < end; ++i) {
        const MeshVertex* q = &v[i * 4];
        // Collapsed quads cover nothing, so they must not stretch the bounds.
        if (!m_marks[i].live || (q[0].position == q[1].position && q[2].position == q[3].position)) continue;
        if (!c.drawn) c.bounds = {q[0].position, {}};
        for (int k = 0; k < 4; ++k) c.bounds.Encapsulate(q[k].position);
        c.drawn = true;
    }
}

int SkidMarks::AddSkidMark(Vector3 position, Vector3 normal, float intensity, int previous) {
    intensity = std::clamp(intensity, 0.f, 1.f);
    // The -1, passed back as previous, starts a new trail after the gap.
    if (intensity <= 0) return -1;
    if (m_marks.empty()) Allocate();
    Mark* prev = nullptr;
    if (previous >= 0 && previous < int(m_marks.size()) && m_marks[size_t(previous)].live)
        prev = &m_marks[size_t(previous)];
    Vector3 n = normal.normalized();
    if (n.sqrMagnitude() == 0) n = Vector3::up();
    Vector3 lifted = position + n * groundOffset;
    // Too close to add: the caller keeps the old index, so distance builds up from the same mark.
    if (prev && Vector3::Distance(prev->position, lifted) < minDistance) return previous;

    int index = m_next;
    m_next = (m_next + 1) % int(m_marks.size());
    Mark m;
    m.position = lifted;
    m.normal = n;
    m.intensity = intensity;
    m.live = true;
    m.left = m.right = lifted;
    // When the ring has come round to previous itself, that mark is about to be overwritten, so a
    // new trail starts.
    if (prev && index != previous) {
        m.previous = previous;
        Vector3 side = Vector3::Cross(lifted - prev->position, n).normalized() * (markWidth * 0.5f);
        m.left = lifted + side;
        m.right = lifted - side;
        // The first mark of a trail only learns its direction now.
        if (prev->previous < 0) {
            // Must precede WriteQuad, which reads these edges; until now both lay on the centre
            // point.
            prev->left = prev->position + side;
            prev->right = prev->position - side;
        }
    }
    m_marks[size_t(index)] = m;
    WriteQuad(index, m.previous >= 0 ? prev : nullptr, m_marks[size_t(index)]);

    Bounds b{lifted, Vector3::one() * markWidth};
    // This box only grows, even when old marks are overwritten; Allocate and Clear reset it.
    if (m_hasBounds) m_bounds.Encapsulate(b);
    else m_bounds = b;
    m_hasBounds = true;
    m_mesh->SetBounds(m_bounds);
    return index;
}

Bounds SkidMarks::bounds() const {
    if (!m_hasBounds) return {transform()->position(), {}};
    return m_bounds;
}

} // namespace engine
