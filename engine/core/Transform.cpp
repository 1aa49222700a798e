/*
 * Keeps a tree of local positions, rotations and scales and works out world values on demand.
 * Setters store a local value and mark the subtree dirty; localToWorldMatrix rebuilds a dirty
 * matrix from the parent's, climbing as far as needed. World setters convert into the parent's
 * space and end in the local setters. Changes to parents or sibling order are reported through
 * GameObject::NotifyTreeChanged.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::MarkDirty() {
    if (m_dirty) return; // children of a dirty transform are dirty already
    m_dirty = true;
    for (Transform* c : m_children) c->MarkDirty();
}

void Transform::setLocalPosition(Vector3 p) {
    m_localPosition = p;
    // Cleared so that MarkDirty does not return early and visits the children.
    m_dirty = false;
    MarkDirty();
}
void Transform::setLocalRotation(Quaternion q) {
    m_localRotation = q.normalized();
    m_dirty = false;
    MarkDirty();
}
void Transform::setLocalScale(Vector3 s) {
    m_localScale = s;
    m_dirty = false;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (m_dirty) {
        Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
        // Asking the parent cleans it too, so a clean transform has no dirty ancestor. The early
        // exit in MarkDirty depends on that.
        m_localToWorld = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_dirty = false;
        // Counts rebuilds, not setter calls: several moves between two reads raise it once.
        ++m_matrixVersion;
    }
    return m_localToWorld;
}

Vector3 Transform::position() const {
    return m_parent ? m_parent->localToWorldMatrix().MultiplyPoint3x4(m_localPosition) : m_localPosition;
}

Quaternion Transform::rotation() const {
    return m_parent ? (m_parent->rotation() * m_localRotation).normalized() : m_localRotation;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    // Multiplies per axis and ignores rotation: (2,1,1) over (1,3,1) gives (2,3,1), which is exact
    // only while the axes line up.
    for (Transform* p = m_parent; p; p = p->m_parent) s = Vector3::Scale(s, p->m_localScale);
    return s;
}

void Transform::setPosition(Vector3 p) {
    setLocalPosition(m_parent ? m_parent->worldToLocalMatrix().MultiplyPoint3x4(p) : p);
}

void Transform::setRotation(Quaternion q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 eulerDeg, bool worldSpace) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (worldSpace) setRotation(r * rotation());
    else setLocalRotation(m_localRotation * r);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target practically at this position gives no direction, so the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) setRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this, so a transform counts as its own child; SetParent thereby refuses itself as
    // parent.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == other) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!m_parent) return;
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(this)) return; // would make a loop
    // World values and the active state depend on the old parent, so they are read before
    // detaching.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = m_gameObject ? m_gameObject->activeInHierarchy() : true;
    GameObject::NotifyTreeChanged(this); // where it leaves
    DetachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    m_dirty = false;
    MarkDirty();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 becomes 3 locally; under 0 it stays 6,
        // avoiding a division by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    if (m_gameObject) m_gameObject->OnHierarchyChanged(wasActive);
    GameObject::NotifyTreeChanged(this);
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& sib = m_parent->m_children;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& sib = m_parent->m_children;
    const int was = GetSiblingIndex();
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, when the list is one shorter: with three siblings, index 3
    // becomes 2, the last place.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
    if (index != was) GameObject::NotifyTreeChanged(this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(int(m_parent->m_children.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Among children of the same name the first wins. For "a/b" this looks for "a" here, then
        // for "b" among its children; an empty path returns the transform itself.
        for (Transform* c : t->m_children)
            if (c->m_gameObject && c->m_gameObject->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

} // namespace engine
