#pragma once
// Colliders: the shapes of a body. A collider attaches to the nearest enabled Rigidbody2D up the
// hierarchy; without one it is fixed in the world where its object stands.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Fixture;

namespace tf {

class PhysicsWorld2D;
class Rigidbody2D;
struct TriggerState;

// One convex piece, circle or outline in the collider object's local space.
struct ColliderShape2D {
    enum class Kind { Circle, Polygon, Chain, Loop };
    Kind kind = Kind::Polygon;
    std::vector<Vec2> points;
    Vec2 center{0, 0};
    float radius = 0;
};

class Collider2D : public Component {
public:
    static void Fields(FieldList<Collider2D>& f);

    ~Collider2D() override;
    void OnEnable() override;
    void OnDisable() override;

    Vec2 offset() const { return _offset; }
    void SetOffset(Vec2 offset);
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    float density() const { return _density; }
    void SetDensity(float density);
    float friction() const { return _friction; }
    void SetFriction(float friction);
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    // The body this collider moves with; null when it stands alone.
    Rigidbody2D* attachedRigidbody() const;
    int layer() const;
    // World-space bounds of the built shapes (empty at the object's position when none).
    Bounds2D bounds() const;
    bool OverlapPoint(Vec2 worldPoint) const;
    // Colliders touching this one now (collisions and triggers), in a stable order.
    std::vector<Collider2D*> GetTouching() const;
    bool IsTouching(const Collider2D& other) const;

    // The pieces in local space, offset included.
    virtual void LocalShapes(std::vector<ColliderShape2D>& out) const = 0;

    // Internal.
    const std::vector<b2Fixture*>& Fixtures() const { return _fixtures; }
    b2Body* BodyHandle() const;
    PhysicsWorld2D* World() const { return _world; }

protected:
    // Shape settings changed: rebuild at once (or when the world next syncs).
    void ShapeChanged();

private:
    friend class PhysicsWorld2D;
    friend class TriggerTracker;

    // What every step reads first; the shape settings and the built matrix after.
    PhysicsWorld2D* _world = nullptr;
    Rigidbody2D* _attached = nullptr;
    b2Body* _ownBody = nullptr;  // static body of a collider without a rigid body
    std::vector<b2Fixture*> _fixtures;
    int _builtLayer = 0;
    bool _isTrigger = false;
    bool _moved = false;  // listed with the world as moved by code
    bool _warnedDegenerate = false;
    Vec2 _offset{0, 0};
    float _density = 1;
    float _friction = 0.4f;
    float _bounciness = 0;
    Mat4 _builtRelative{1.0f};
    // Trigger bookkeeping, kept by the world's trigger tracker: a trigger's state (what is inside
    // it, its caches), and for every collider the triggers that hold it.
    TriggerState* _triggerState = nullptr;
    std::vector<Collider2D*> _insideOf;
    // The body this collider left with, while its exits are delivered after the body went.
    Rigidbody2D* _leavingWith = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    static void Fields(FieldList<BoxCollider2D>& f);
    Vec2 size() const { return _size; }
    void SetSize(Vec2 size);
    void LocalShapes(std::vector<ColliderShape2D>& out) const override;

private:
    Vec2 _size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    static void Fields(FieldList<CircleCollider2D>& f);
    float radius() const { return _radius; }
    void SetRadius(float radius);
    // Radius as built, after the transform's scale.
    float worldRadius() const;
    void LocalShapes(std::vector<ColliderShape2D>& out) const override;

private:
    float _radius = 0.5f;
};

// A simple polygon; concave outlines and ones with more than eight points are split into
// triangles.
class PolygonCollider2D : public Collider2D {
public:
    static void Fields(FieldList<PolygonCollider2D>& f);
    const std::vector<Vec2>& points() const { return _points; }
    // False (and nothing changes) for an outline the physics cannot use.
    bool SetPoints(std::vector<Vec2> points, std::string* why = nullptr);
    void LocalShapes(std::vector<ColliderShape2D>& out) const override;

private:
    std::vector<Vec2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::vector<std::vector<Vec2>> _pieces{_points};
};

// A line strip (terrain outline); closed joins the last point back to the first.
class EdgeCollider2D : public Collider2D {
public:
    static void Fields(FieldList<EdgeCollider2D>& f);
    const std::vector<Vec2>& points() const { return _points; }
    bool closed() const { return _closed; }
    bool SetPoints(std::vector<Vec2> points, bool closed, std::string* why = nullptr);
    void LocalShapes(std::vector<ColliderShape2D>& out) const override;

private:
    std::vector<Vec2> _points{{-0.5f, 0}, {0.5f, 0}};
    bool _closed = false;
};

namespace physics2d {
// Checks outlines the way loading does; `why` says what is wrong.
bool ValidatePolygon(const std::vector<Vec2>& points, std::string* why);
bool ValidateChain(const std::vector<Vec2>& points, bool closed, std::string* why);
// Convex pieces of a simple polygon (itself when convex with at most eight points).
std::vector<std::vector<Vec2>> ConvexPieces(const std::vector<Vec2>& points);
}  // namespace physics2d

}  // namespace tf
