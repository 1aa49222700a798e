/*
 * Turns the active cameras and the list of renderers into one CameraPass per camera and hands each
 * to the backend. Render sorts the cameras, BuildPass culls and sorts the items of one camera, and
 * GroupCopies merges repeated meshes into instanced items. Culling marks a renderer in `m_seen`;
 * once the cameras are done, DeliverVisibility compares that mark with `m_visible` and tells the
 * listeners about changes. Without a backend, CullForListeners does the culling and the telling in
 * one walk. Passes, stream buffers and lists are members that are refilled each time, so their
 * memory is reused.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <functional>

#include "engine/core/ComponentCast.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngWriter.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/SkidMarks.h"
#include "engine/render/VisibilityListener.h"

namespace engine {

namespace {
// Draw items keep a plain pointer to the returned material. It stays valid when the cache grows,
// because the vector moves only the shared pointers and not the materials.
const Material& DefaultMaterial(const char* shader) {
    // Per shader name; the few built-ins are looked up once.
    static std::vector<std::pair<std::string, std::shared_ptr<Material>>> cache;
    for (auto& [k, m] : cache)
        if (k == shader) return *m;
    cache.emplace_back(shader, Material::Create(shader));
    return *cache.back().second;
}

// Keeps an exception from one visibility hook or one camera's drawing from ending the frame: it is
// logged and the caller goes on with the next.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        LogCurrentException();
    }
}

// The listeners are collected before the first hook runs, since a hook may change the object's
// component list. Each one is then looked up again, so a component that an earlier hook destroyed
// or disabled is passed over. `targets` is the caller's scratch list and is emptied on entry.
void Notify(GameObject* go, bool visible, std::vector<Ref<Component>>& targets) {
    targets.clear();
    for (auto& c : go->components())
        if (ComponentCast<VisibilityListener>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* listener = ComponentCast<VisibilityListener>(c);
        Guarded([&] { visible ? listener->OnBecameVisible() : listener->OnBecameInvisible(); });
    }
}
} // namespace

RenderSystem& RenderSystem::Get() {
    // Never destroyed: the window may be torn down after other statics at exit and still asks it
    // to let go of the GL objects first.
    static RenderSystem* system = new RenderSystem();
    return *system;
}

RenderSystem::RenderSystem() : m_pass(std::make_unique<CameraPass>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    m_backend = std::move(backend);
    // Makes the next frame without a backend walk all renderers again instead of trusting a list
    // gathered under the previous backend.
    m_watchedKnown = false;
}

// A window that reports a size of 0 still counts as one pixel, so later size calculations never
// start from zero.
int RenderSystem::screenWidth() const { return m_window ? std::max(1, m_window->width()) : Input::screenWidth(); }
int RenderSystem::screenHeight() const { return m_window ? std::max(1, m_window->height()) : Input::screenHeight(); }

// Only queues the object: its listeners hear of it in the next Render, ahead of the changes that
// frame finds. An object that is gone by then is dropped.
void RenderSystem::QueueBecameInvisible(GameObject* go) { m_pendingInvisible.emplace_back(go); }

void RenderSystem::Reset() {
    m_backend.reset();
    m_window = nullptr;
    m_pendingInvisible.clear();
    m_stats = {};
    m_keepLastFrame = false;
    m_lastFrame.clear();
    // `m_watched` may still hold old pointers, but with this flag off they are cleared before
    // anything reads them.
    m_watchedKnown = false;
}

// Appends to `pass.items`, so the caller empties it first. The stream buffers are handed out
// through `m_streamUsed`, which runs on from camera to camera within a frame: the passes of one
// frame do not share a buffer.
void RenderSystem::BuildPass(Camera& cam, CameraPass& pass) {
    Matrix4x4 viewProj = cam.viewProjectionMatrix();
    Frustum frustum = Frustum::FromMatrix(viewProj);
    Vector3 camPos = cam.transform()->position();
    Vector3 camRight = cam.transform()->right(), camUp = cam.transform()->up();

    for (Renderer* r : Renderer::All()) {
        GameObject* go = r->gameObject();
        // Each layer is one bit of the mask: an object on layer 3 is drawn only by cameras whose
        // mask contains 8.
        if (!go || !(cam.cullingMask & (1 << go->layer()))) continue;
        Bounds b = r->bounds();
        if (!frustum.Intersects(b)) continue;
        // Set before the checks for something to draw, so a renderer whose bounds are in view
        // counts as visible even with an empty mesh or no particles. One camera seeing it is
        // enough, and a camera that only prepares counts too.
        r->m_seen = true;

        DrawItem item;
        item.distance = (b.center - camPos).magnitude();
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            if (!mr->mesh() || mr->mesh()->indices().empty()) continue;
            item.mesh = mr->mesh().get();
            item.material = mr->sharedMaterial() ? mr->sharedMaterial().get() : &DefaultMaterial("Standard");
            item.model = go->transform()->localToWorldMatrix();
            // A scale of (-1, 1, 1) gives determinant -1 and turns the triangles' winding around;
            // two mirrored axes cancel out.
            item.mirrored = item.model.determinant3x3() < 0;
        } else if (auto* sm = dynamic_cast<SkidMarks*>(r)) {
            if (!sm->mesh()) continue;
            item.mesh = sm->mesh().get();
            item.material = sm->sharedMaterial() ? sm->sharedMaterial().get() : &DefaultMaterial("SkidMarks");
            // Set here because this branch leaves through `continue` and never reaches the shared
            // lines at the end of the loop.
            item.queue = item.material->renderQueue();
            // Only the runs of the ring in view, in ring order as one draw would blend them.
            const auto& chunks = sm->chunks();
            auto inView = [&](size_t c) { return chunks[c].drawn && frustum.Intersects(chunks[c].bounds); };
            // Neighbouring chunks in view are joined into one item. With chunks 1 and 2 in view
            // and 0 and 3 not, a single item starts at index kChunkMarks * 6 and spans 2 *
            // kChunkMarks * 6 indices. The items of one renderer share queue, material and
            // distance, so the sort falls back on `order` and keeps them in ring order.
            for (size_t c = 0; c < chunks.size();) {
                if (!inView(c)) {
                    ++c;
                    continue;
                }
                size_t end = c + 1;
                while (end < chunks.size() && inView(end)) ++end;
                size_t first = c * SkidMarks::kChunkMarks * 6;
                item.firstIndex = uint32_t(first);
                // The last chunk may hold fewer marks than a full one, so the count is capped at
                // what the mesh has left after `first`.
                item.indexCount = uint32_t(std::min(item.mesh->indices().size() - first,
                                                    (end - c) * SkidMarks::kChunkMarks * 6));
                item.order = uint32_t(pass.items.size());
                pass.items.push_back(item);
                c = end;
            }
            continue;
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            const auto& parts = ps->particles();
            if (parts.empty()) continue;
            // A new pair of buffers is made only when all existing ones are taken in this frame;
            // otherwise an earlier frame's pair is emptied and refilled without giving up its
            // memory.
            if (m_streamUsed == m_streamVertices.size()) {
                m_streamVertices.emplace_back();
                m_streamIndices.emplace_back();
            }
            auto& verts = m_streamVertices[m_streamUsed];
            auto& idx = m_streamIndices[m_streamUsed];
            ++m_streamUsed;
            verts.clear();
            idx.clear();
            // Back to front within the system, so the puffs blend in order.
            auto& order = m_particleOrder;
            order.clear();
            // Squared distances sort the same way as distances and save a square root per
            // particle.
            for (size_t i = 0; i < parts.size(); ++i)
                order.emplace_back((parts[i].position - camPos).sqrMagnitude(), uint32_t(i));
            std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
            Vector3 normal = -cam.transform()->forward();
            // A puff is a square around the part of its disc that shows: a faint puff's rim changes
            // no pixel, so it is left out. Two triangles: on a software rasteriser every extra edge
            // through the disc shades the blocks it crosses once more.
            const Material* material = ps->sharedMaterial() ? ps->sharedMaterial().get() : &DefaultMaterial("Particles");
            // Only the Particles shader gets the trimmed square; with another shader `r` stays 1
            // and the whole square is drawn.
            const bool trim = material->shader() == Shader::Particles();
            // A material alpha above 1 makes more of the rim show and widens the square. One below
            // 1 is counted as 1, which can only leave the square larger than needed.
            const float materialAlpha = std::max(1.f, material->color().a);
            for (auto& [d, i] : order) {
                const auto& p = parts[i];
                Color32 c = Color32::From(ps->CurrentColor(p));
                float r = trim ? Shader::PuffVisibleRadius(float(c.a) / 255.f * materialAlpha) : 1.f;
                if (r <= 0) continue;
                // The texture coordinates shrink with the square, so the picture keeps its scale.
                // For size 2 and r = 0.5, h is 0.5 and the coordinates run from 0.25 to 0.75: the
                // middle half of the texture on the middle half of the puff.
                float h = ps->CurrentSize(p) * 0.5f * r;
                Vector3 r0 = camRight * h, u0 = camUp * h;
                uint32_t base = uint32_t(verts.size());
                float uv0 = (1 - r) * 0.5f, uv1 = (1 + r) * 0.5f;
                verts.push_back({p.position + r0 + u0, normal, c, {uv1, uv1}});
                verts.push_back({p.position - r0 + u0, normal, c, {uv0, uv1}});
                verts.push_back({p.position - r0 - u0, normal, c, {uv0, uv0}});
                verts.push_back({p.position + r0 - u0, normal, c, {uv1, uv0}});
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
            }
            // Every puff was too faint to show, so no item is added.
            if (idx.empty()) continue;
            item.streamVertices = &verts;
            item.streamIndices = &idx;
            item.material = material;
        } else {
            continue;
        }
        item.queue = item.material->renderQueue();
        item.order = uint32_t(pass.items.size());
        pass.items.push_back(item);
    }

    // Opaque: by queue, then shader (program switches), then near first so hidden pixels fail the
    // depth test early; material changes are only a few uniforms. Blended: by queue, far first.
    std::sort(pass.items.begin(), pass.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue < 2500) {
            const Shader *sa = a.material->shader(), *sb = b.material->shader();
            // std::less gives unrelated pointers a consistent order, which plain `<` does not
            // promise. Which shader comes first does not matter, only that equal ones end up side
            // by side.
            if (sa != sb) return std::less<const Shader*>()(sa, sb);
            if (a.distance != b.distance) return a.distance < b.distance;
        } else if (a.distance != b.distance) {
            return a.distance > b.distance;
        }
        // No two items share an `order`, so ties are always settled and equal items do not swap
        // places from frame to frame.
        return a.order < b.order;
    });
    // Has to follow the sort: the grouping takes the first copy it meets as the nearest.
    GroupCopies(pass);

    int fullW = cam.targetTexture ? cam.targetTexture->width() : screenWidth();
    int fullH = cam.targetTexture ? cam.targetTexture->height() : screenHeight();
    pass.target = cam.targetTexture.get();
    pass.prepareOnly = cam.prepareOnly;
    // The camera's rect is in fractions of the target: x = 0.5 on a target 1280 pixels wide starts
    // at pixel 640.
    pass.viewportX = int(std::lround(cam.rect.x * float(fullW)));
    pass.viewportY = int(std::lround(cam.rect.y * float(fullH)));
    pass.viewportWidth = cam.pixelWidth();
    pass.viewportHeight = cam.pixelHeight();
    pass.clearFlags = cam.clearFlags;
    pass.background = cam.backgroundColor;
    pass.sky = cam.clearFlags == CameraClearFlags::Skybox ? RenderSettings::skybox().get() : nullptr;
    pass.viewProjection = viewProj;
    pass.inverseViewProjection = viewProj.inverse();
    pass.cameraPosition = camPos;

    // The pass object is reused for each camera, so the lighting starts from its defaults; without
    // a main light the light colour then stays black.
    pass.lighting = PassLighting{};
    PassLighting& l = pass.lighting;
    if (Light* light = Light::Main()) {
        l.lightDirection = light->direction().normalized();
        l.lightColor = light->color * light->intensity;
    }
    l.ambient = RenderSettings::ambientLight();
    l.fog = RenderSettings::fog();
    l.fogColor = RenderSettings::fogColor();
    l.fogStart = RenderSettings::fogStartDistance();
    l.fogEnd = RenderSettings::fogEndDistance();
}

// Opaque copies of one mesh with one material (props along the road, gems) become one instanced
// item where the nearest of them stood, its copies near first: the order between different meshes
// stays near first, and opaque copies need no order among themselves.
void RenderSystem::GroupCopies(CameraPass& pass) {
    auto& items = pass.items;
    pass.instanceModels.clear();
    // -1 marks an item that cannot join a group and is passed on as it is.
    m_groupOf.assign(items.size(), -1);
    m_groups.clear();
    bool shared = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        // Left alone are streamed vertices, blended items, whose far-to-near order must hold,
        // parts of a mesh, and shaders that cannot draw instances.
        if (!item.mesh || item.queue >= 2500 || item.firstIndex != 0 || item.indexCount != 0 ||
            !item.material->shader() || !item.material->shader()->instanceable())
            continue;
        size_t g = 0;
        for (; g < m_groups.size(); ++g) {
            const DrawItem& lead = items[m_groups[g].lead];
            // One instanced draw has one winding for its front faces, so mirrored and plain copies
            // of a mesh form separate groups.
            if (lead.mesh == item.mesh && lead.material == item.material && lead.mirrored == item.mirrored) break;
        }
        if (g == m_groups.size()) m_groups.push_back({uint32_t(i), 0, 0, 0});
        if (++m_groups[g].count > 1) shared = true;
        m_groupOf[i] = int(g);
    }
    // Without any repeated mesh the items stay untouched and `instanceModels` stays empty.
    if (!shared) return;
    uint32_t copies = 0;
    // Hands each real group its own stretch of `instanceModels`. Groups of 3, 1 and 2 copies start
    // at 0, nowhere and 3, with 5 models in total; the single one keeps using its item's own
    // model.
    for (CopyGroup& g : m_groups)
        if (g.count > 1) {
            g.firstInstance = copies;
            copies += g.count;
        }
    pass.instanceModels.resize(copies);
    m_grouped.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const int g = m_groupOf[i];
        if (g < 0 || m_groups[size_t(g)].count == 1) {
            m_grouped.push_back(items[i]);
            continue;
        }
        CopyGroup& group = m_groups[size_t(g)];
        // The items are walked in sorted order, so each stretch fills near first. Copies other
        // than the lead leave only their model here and drop out of the item list.
        pass.instanceModels[group.firstInstance + group.filled++] = items[i].model;
        if (group.lead == i) {
            m_grouped.push_back(items[i]);
            m_grouped.back().firstInstance = group.firstInstance;
            m_grouped.back().instanceCount = group.count;
        }
    }
    items.swap(m_grouped);
}

// Nothing is drawn: only the renderers some listener watches are culled, and in one walk with the
// visibility changes rather than one per camera and another for the changes. While no renderer
// came or went and no object's components changed, the watched ones are the same as last frame and
// every other renderer is already invisible: only those are walked.
void RenderSystem::CullForListeners() {
    m_views.clear();
    for (Camera* cam : m_cameras) {
        // The frustums are worked out once, before the walk, because each watched renderer is
        // tested against them until one camera sees it.
        m_views.push_back({Frustum::FromMatrix(cam->viewProjectionMatrix()), cam->cullingMask});
        ++m_stats.cameras;
    }
    auto& changes = m_visibilityChanges;
    changes.clear();
    for (auto& go : m_pendingInvisible)
        if (go) changes.emplace_back(go, false);
    m_pendingInvisible.clear();
    // The plain pointers in `m_watched` may be used only while both stamps match; otherwise the
    // list is emptied and the full walk below gathers it anew.
    const bool same = m_watchedKnown && m_watchedListVersion == Renderer::allVersion() &&
                      m_watchedComponentsStamp == GameObject::latestComponentsStamp();
    if (!same) m_watched.clear();
    auto cull = [&](Renderer* r) {
        bool seen = false;
        // A renderer nobody listens to is left at `seen` = false, so the full walk turns it
        // invisible and the shorter walks can then leave it out.
        if (GameObject* go = r->gameObject(); go && r->Listened()) {
            if (!same) m_watched.push_back(r);
            const Bounds b = r->bounds();
            for (const CullView& view : m_views)
                if ((view.cullingMask & (1 << go->layer())) && view.frustum.Intersects(b)) {
                    seen = true;
                    break;
                }
        }
        if (seen) ++m_stats.visibleRenderers;
        if (seen != r->m_visible) {
            r->m_visible = seen;
            changes.emplace_back(r->gameObject(), seen);
        }
        r->m_seen = false;
    };
    if (same) {
        for (Renderer* r : m_watched) cull(r);
    } else {
        for (Renderer* r : Renderer::All()) cull(r);
        // The stamps are taken before the hooks run. If a hook adds or removes a renderer or a
        // component, they no longer match and the next frame does the full walk.
        m_watchedKnown = true;
        m_watchedListVersion = Renderer::allVersion();
        m_watchedComponentsStamp = GameObject::latestComponentsStamp();
    }
    for (auto& [go, visible] : changes)
        if (GameObject* g = go.get()) Notify(g, visible, m_notifyTargets);
    changes.clear();
    m_notifyTargets.clear();
}

// Runs once a frame, after the last camera, so an object that two cameras see gets one call and
// not two. It also clears `m_seen` for the next frame.
void RenderSystem::DeliverVisibility() {
    auto& changes = m_visibilityChanges;
    changes.clear();
    for (auto& go : m_pendingInvisible)
        if (go) changes.emplace_back(go, false);
    m_pendingInvisible.clear();
    for (Renderer* r : Renderer::All()) {
        if (r->m_seen != r->m_visible) {
            r->m_visible = r->m_seen;
            changes.emplace_back(r->gameObject(), r->m_visible);
        }
        r->m_seen = false;
    }
    // After the walk: a hook may enable or destroy renderers.
    for (auto& [go, visible] : changes)
        if (GameObject* g = go.get()) Notify(g, visible, m_notifyTargets);
    changes.clear();
    m_notifyTargets.clear();
}

void RenderSystem::Render() {
    m_stats = {};
    m_streamUsed = 0;
    bool draw = m_backend != nullptr;
    int width = screenWidth(), height = screenHeight();

    std::vector<Camera*>& cameras = m_cameras;
    cameras.clear();
    for (Camera* c : Camera::allCameras())
        if (c->gameObject() && c->isActiveAndEnabled()) cameras.push_back(c);
    // Stable by hand: a few cameras, and std::stable_sort would allocate its buffer every frame.
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            // Cameras that draw into a texture go first, so their pictures are ready for the
            // window's cameras; within each kind the lower depth goes first. Window cameras of
            // depth 0 and -1 and a texture camera of depth 5 end up as texture, -1, 0. Equal
            // cameras never swap.
            const Camera *a = cameras[j - 1], *b = cameras[j];
            bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
            bool bFirst = ta != tb ? tb : b->depth < a->depth;
            if (!bFirst) break;
            std::swap(cameras[j - 1], cameras[j]);
        }

    if (!draw) {
        CullForListeners();
        return;
    }
    m_watchedKnown = false; // a drawn frame changes what is visible everywhere
    m_backend->BeginFrame(width, height, QualitySettings::resolutionScale());
    for (Camera* cam : cameras) {
        CameraPass& pass = *m_pass;
        pass.items.clear();
        BuildPass(*cam, pass);
        ++m_stats.cameras;
        for (const DrawItem& item : pass.items) {
            // A camera that only prepares uploads but draws nothing, so its items stay out of the
            // draw statistics.
            if (pass.prepareOnly) break;
            ++m_stats.drawCalls;
            size_t indices = item.mesh ? (item.indexCount ? item.indexCount : item.mesh->indices().size())
                                       : item.streamIndices->size();
            // An item of 300 indices with 4 copies adds 300 / 3 * 4 = 400 triangles but only one
            // draw call.
            m_stats.triangles += long(indices) / 3 * long(item.instanceCount);
        }
        Guarded([&] { m_backend->RenderCamera(pass); });
    }
    // Counted before DeliverVisibility, which clears the marks.
    for (Renderer* r : Renderer::All())
        if (r->m_seen) ++m_stats.visibleRenderers;
    DeliverVisibility();
    m_backend->EndFrame();
}

// Renders a whole new frame to read from, so the statistics start over and visibility hooks may
// run.
bool RenderSystem::CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_backend) {
        Log::Error("Cannot capture the frame: nothing is rendered in this run");
        return false;
    }
    Render();
    return m_backend->ReadPixels(nullptr, rgba, width, height);
}

void RenderSystem::BeforePresent() {
    if (!m_keepLastFrame || !m_backend) return;
    // After a failed read the kept picture is emptied, so SaveScreenshot renders a new frame
    // rather than writing an outdated one.
    if (!m_backend->ReadPixels(nullptr, m_lastFrame, m_lastFrameWidth, m_lastFrameHeight)) m_lastFrame.clear();
}

unsigned RenderSystem::GlTextureName(const Texture& texture) { return m_backend ? m_backend->NativeTexture(texture) : 0; }

bool RenderSystem::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = m_lastFrameWidth, h = m_lastFrameHeight;
    if (!m_lastFrame.empty()) {
        // A copy, because the alpha is overwritten below and the kept frame should stay as it was
        // read. Its size is already in `w` and `h`; otherwise CaptureFrame replaces both.
        rgba = m_lastFrame;
    } else if (!CaptureFrame(rgba, w, h)) {
        Log::Error("Cannot write the screenshot " + path);
        return false;
    }
    // The window's alpha is whatever blending left; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (!WritePng(path, rgba.data(), w, h)) {
        Log::Error("Cannot write the screenshot " + path);
        return false;
    }
    Log::Info("Screenshot written to " + path);
    return true;
}

// Reads what the texture holds now without rendering first, and returns false when there is no
// backend.
bool RenderSystem::ReadRenderTexture(const RenderTexture& texture, std::vector<uint8_t>& rgba, int& width,
                                     int& height) {
    return m_backend && m_backend->ReadPixels(&texture, rgba, width, height);
}

} // namespace engine
