/*
 * Stores placement relative to the parent and works out world placement when it is read. Setters
 * write the local values and mark only this transform dirty; localToWorldMatrix then rebuilds the
 * cached matrix if the transform is dirty or its parent's version has changed. Where all ancestors
 * are pure moves, the position and rotation calls skip matrices and add or subtract positions
 * instead. Reparenting reads the world placement under the old parent, relinks, then solves for
 * new local values.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.h"

namespace tf {

// The rightmost factor acts on a vector first, so this product turns about z, then x, then y.
// QuatToEuler takes its formulas from the same order, so the two must change together.
Quat Transform::EulerToQuat(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

namespace {
const Quat kIdentityRotation(1, 0, 0, 0);
const Vec3 kUnitScale(1);

float Wrap360(float deg) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative such as -1e-9
    // rounds to exactly 360 when 360 is added, which the last check turns into 0.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 Transform::QuatToEuler(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]. R = Ry * Rx * Rz.
    auto R = [&](int row, int col) { return m[col][row]; };
    // In this rotation order, row 1, column 2 holds minus the sine of x. Rounding can push it
    // slightly past 1, where asin would return NaN, hence the clamp.
    const float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Close to x = 90 or -90 degrees, y and z turn about the same axis and only their
        // combination can be recovered. All of it goes into y: x = 90, y = 50, z = 20 comes back
        // as x = 90, y = 30, z = 0, which is the same rotation.
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

// A move touches only the moved transform: children see it when they are read, by the parent's
// matrix version (a moving craft would otherwise walk all its parts every physics step).
void Transform::Invalidate(bool) {
    _localDirty = true;
    if (_carriesPhysics && s_quiet == 0 && s_physicsNotice) s_physicsNotice(this);
}

void Transform::MarkCarriesPhysics() {
    // The walk stops at the first marked ancestor because everything above it was marked when it
    // was. SetParent marks the new chain again to keep that true.
    for (Transform* t = this; t && !t->_carriesPhysics; t = t->_parent) t->_carriesPhysics = true;
}

void Transform::SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    Invalidate();
}
void Transform::SetLocalRotation(const Quat& q) {
    _localRotation = glm::normalize(q);
    Invalidate();
}
Vec3 Transform::localEulerAngles() const { return QuatToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
void Transform::SetLocalScale(const Vec3& s) {
    // Areas write their scale every step; the same value must not rebuild or wake anything.
    if (s == _localScale) return;
    _localScale = s;
    Invalidate();
}

const Mat4& Transform::localToWorldMatrix() const {
    if (_parent) {
        // The parent must be refreshed before its version is compared. If a grandparent moved, the
        // parent's version changes only during this call, and without it the old matrix would be
        // returned as current.
        _parent->localToWorldMatrix();
        if (!_localDirty && _parentVersionSeen == _parent->_worldVersion) return _world;
    } else if (!_localDirty) {
        return _world;
    }
    {
        // Translation * rotation * scale, built directly; most locals only move.
        const bool plainLocal = PlainLocal();
        Mat4 local(1.0f);
        if (!plainLocal) {
            local = glm::mat4_cast(_localRotation);
            local[0] *= _localScale.x;
            local[1] *= _localScale.y;
            local[2] *= _localScale.z;
        }
        local[3] = Vec4(_localPosition, 1.0f);
        if (!_parent) {
            _world = local;
            _worldRotation = _localRotation;
            _worldIsTranslation = plainLocal;
        } else {
            const Mat4& pw = _parent->localToWorldMatrix();
            if (_parent->_worldIsTranslation) {
                // Most parents (level roots, rigs) only move: no product needed.
                _world = local;
                // With the parent at (5,0,0) and a local position of (1,0,0), the last column
                // becomes (6,0,0). The local turn and scale carry over unchanged.
                _world[3] += Vec4(Vec3(pw[3]), 0.0f);
                _worldRotation = _localRotation;
            } else {
                _world = pw * local;
                // Rotation is multiplied separately because the matrix also contains scale and
                // cannot be read back as a plain rotation.
                _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
            }
            _worldIsTranslation = plainLocal && _parent->_worldIsTranslation;
        }
        _localDirty = false;
        _parentVersionSeen = _parent ? _parent->_worldVersion : 0;
        _worldVersion = ++s_worldVersions;  // unique, so a new parent never looks like the old one
    }
    return _world;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Under parents that only move (most rigs and level roots), world placement is the parent chain's
// positions added up in the matrix's own order: no matrix needs building to read or set it.
bool Transform::PlainLocal() const {
    // Bitwise, as two wide compares: walks up the chain ask this of every ancestor. A negative
    // zero reads as not plain and takes the matrices, which give the same numbers.
    return std::memcmp(&_localRotation, &kIdentityRotation, sizeof(Quat)) == 0 &&
           std::memcmp(&_localScale, &kUnitScale, sizeof(Vec3)) == 0;
}

bool Transform::ChainOnlyMoves() const {
    for (const Transform* t = this; t; t = t->_parent)
        if (!t->PlainLocal()) return false;
    return true;
}

// Recurses to the root first, then adds each local position on the way back: (1,0,0) under (0,2,0)
// gives (1,2,0). The result is written only once the whole chain has passed, so out is untouched
// when this returns false.
bool Transform::PlainChainPosition(Vec3& out) const {
    if (!PlainLocal()) return false;
    if (!_parent) {
        out = _localPosition;
        return true;
    }
    if (!_parent->PlainChainPosition(out)) return false;
    out = _localPosition + out;
    return true;
}

Vec3 Transform::position() const {
    if (!_parent) return _localPosition;
    Vec3 above;
    // Only the ancestors have to be plain, since a transform's own turn and scale do not move its
    // own origin.
    if (_parent->PlainChainPosition(above)) return _localPosition + above;
    return Vec3(localToWorldMatrix()[3]);
}

Vec3 Transform::ParentToLocal(const Vec3& p) const {
    if (!_parent) return p;
    Vec3 above;
    if (_parent->PlainChainPosition(above)) return p - above;
    return Vec3(glm::affineInverse(_parent->localToWorldMatrix()) * Vec4(p, 1.0f));
}

Quat Transform::ParentToLocal(const Quat& q) const {
    if (!_parent || _parent->ChainOnlyMoves()) return q;
    _parent->localToWorldMatrix();  // refreshes the parent's world rotation
    return glm::inverse(_parent->_worldRotation) * q;
}

void Transform::SetPosition(const Vec3& p) {
    Vec3 above;
    if (!_parent) {
        _localPosition = p;
    } else if (_parent->PlainChainPosition(above)) {
        _localPosition = p - above;
    } else {
        _localPosition = ParentToLocal(p);
    }
    Invalidate();
}

Quat Transform::rotation() const {
    if (!_parent || _parent->ChainOnlyMoves()) return _localRotation;
    localToWorldMatrix();  // refreshes the cached world rotation with the matrix
    return _worldRotation;
}
void Transform::SetRotation(const Quat& q) {
    // Under parents that only move the world rotation is the local one (and no copy of it is
    // passed back through memory).
    if (!_parent || _parent->ChainOnlyMoves()) {
        SetLocalRotation(q);
    } else {
        SetLocalRotation(ParentToLocal(q));
    }
}
Vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    Vec3 above;
    if (!_parent) {
        _localPosition = p;
        _localRotation = glm::normalize(q);
    } else if (_parent->PlainChainPosition(above)) {  // one walk up for both
        _localPosition = p - above;
        _localRotation = glm::normalize(q);
    } else {
        _localPosition = ParentToLocal(p);
        _localRotation = glm::normalize(ParentToLocal(q));
    }
    Invalidate();
}
void Transform::Rotate(const Vec3& eulerDegrees) { SetLocalRotation(_localRotation * EulerToQuat(eulerDegrees)); }

// Multiplies the scales axis by axis up the chain, so 2 under 3 gives 6. Rotations are ignored, so
// under turned parents with uneven scale this only approximates the true world scale.
Vec3 Transform::lossyScale() const {
    Vec3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

// Roots have no parent list, so their order comes from the scene, which gives -1 for an object it
// does not list as a root. With neither parent nor scene the index is 0.
int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (_parent) {
        list = &_parent->_children;
    } else if (gameObject() && gameObject()->scene()) {
        return gameObject()->scene()->RootIndexOf(gameObject());
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        if (gameObject() && gameObject()->scene()) gameObject()->scene()->SetRootIndex(gameObject(), index);
        return;
    }
    auto& list = _parent->_children;
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}
// The index only has to exceed any real list size; SetSiblingIndex clamps it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as a child of itself, because the walk starts at this.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

// Matches one level of direct children per path part, and the first child with the name wins.
// Empty parts are skipped, so "a//b" finds the same as "a/b", and an empty path returns this
// transform. A missing name ends the search with null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->_children) {
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    GameObject* go = gameObject();
    // World placement has to be read before any link changes, because all three calls follow the
    // current parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();

    if (_parent) {
        auto& list = _parent->_children;
        list.erase(std::find(list.begin(), list.end(), this));
        ++_parent->_childrenVersion;
    } else if (go && go->scene()) {
        go->scene()->RemoveRoot(go);
    }
    _parent = parent;
    if (_parent) {
        _parent->_children.push_back(this);
        ++_parent->_childrenVersion;
        if (go && parent->gameObject() && parent->gameObject()->scene() != go->scene())
            go->MoveToScene(parent->gameObject()->scene());
    } else if (go && go->scene()) {
        go->scene()->AddRoot(go);
    }

    if (worldPositionStays) {
        // From here _parent is the new parent, so the saved world values are converted into its
        // space.
        const Quat parentRot = _parent ? _parent->rotation() : Quat(1, 0, 0, 0);
        _localRotation = glm::normalize(glm::inverse(parentRot) * wr);
        const Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 3 gives a local 2. On an axis where the
        // parent's scale is 0, the world value is kept to avoid dividing by zero.
        _localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
        _localPosition = _parent ? Vec3(_parent->worldToLocalMatrix() * Vec4(wp, 1.0f)) : wp;
    }
    if (_carriesPhysics) {
        // Left set, the flag would stop the upward walk at this transform at once. It is set again
        // before Invalidate, which sends the physics notice only for marked transforms.
        _carriesPhysics = false;  // marked again up the new chain
        MarkCarriesPhysics();
    }
    Invalidate();
    if (go) go->OnParentChanged();
}

}  // namespace tf

#include "engine/core/registry.h"
namespace tf {
TF_REGISTER_COMPONENT(Transform);
}
