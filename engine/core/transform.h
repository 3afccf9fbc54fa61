#pragma once
// Position, rotation and scale in a parent/child hierarchy. Euler angles are degrees applied about
// z, then x, then y.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class Transform : public Component {
public:
    Transform() = default;

    // Local placement.
    const Vec3& localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);
    const Vec3& localScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s);

    // World placement.
    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 lossyScale() const;

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    void Translate(const Vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const Vec3& eulerDegrees);

    // Hierarchy. Sibling order is draw order for UI.
    Transform* parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    // Grows whenever a child is added, removed or replaced, so a component that keeps a list built
    // from its children knows when to rebuild it.
    uint64_t childrenVersion() const { return _childrenVersion; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Path of child names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    // Physics seam. A body or collider sits at or below a transform that carries physics (set up
    // the chain, never cleared); a move, turn, scale or new parent made by code on such a
    // transform is handed to the notice, which tells the physics parts at and below it. The
    // physics world's own write-back of body poses after a step runs inside a QuietScope.
    void MarkCarriesPhysics();
    bool carriesPhysics() const { return _carriesPhysics; }
    using PhysicsNotice = void (*)(Transform* moved);
    static void SetPhysicsNotice(PhysicsNotice notice) { s_physicsNotice = notice; }
    struct QuietScope {
        QuietScope() { ++s_quiet; }
        ~QuietScope() { --s_quiet; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;
    };

    static Quat EulerToQuat(const Vec3& degrees);
    static Vec3 QuatToEuler(const Quat& q);

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneBuilder;
    void Invalidate(bool scaleChanged = false);
    bool PlainLocal() const;  // no turn, unit scale
    bool ChainOnlyMoves() const;
    bool PlainChainPosition(Vec3& out) const;  // false unless the chain only moves
    Vec3 ParentToLocal(const Vec3& worldPoint) const;
    Quat ParentToLocal(const Quat& worldRotation) const;

    // What walks up the chain read (placement, parent) shares one cache line.
    Vec3 _localPosition{0, 0, 0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    uint64_t _childrenVersion = 0;
    mutable Mat4 _world{1.0f};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable bool _localDirty = true;
    bool _carriesPhysics = false;
    static inline PhysicsNotice s_physicsNotice = nullptr;
    static inline int s_quiet = 0;
    mutable uint64_t _worldVersion = 0;       // of the cached matrix
    mutable uint64_t _parentVersionSeen = 0;  // the parent's version it was built from
    static inline uint64_t s_worldVersions = 0;
    mutable bool _worldIsTranslation = false;  // world matrix is a pure move (no turn, unit scale)
};

}  // namespace tf
