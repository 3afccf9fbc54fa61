#pragma once
// Builds objects from scene files and object templates. Everything is built first, with no hooks
// running; only when the whole file loaded without a fault do the objects go live (created and
// enabled hooks). A faulty file is refused whole, with every fault named by file and field path.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/fields.h"

namespace tf {

class GameObject;
class Scene;
class Template;
class Transform;

class SceneBuilder : public RefSink {
public:
    explicit SceneBuilder(Scene* scene);
    ~SceneBuilder() override;

    // The objects of a scene file ({"objects": [...]}) at a content path.
    bool BuildSceneFile(const std::string& contentPath);
    bool BuildSceneJson(const Json& root, const std::string& displayName);
    // One template instance; null on failure.
    GameObject* BuildTemplate(const Template& t, Transform* parent, const Vec3* position, const Quat* rotation);

    const std::vector<GameObject*>& Roots() const { return _roots; }
    // Brings the built objects to life.
    void Commit();
    // Deletes everything built; no hooks run.
    void Abort();
    // Forget the built objects without activating them (the caller activates).
    void Release() { _roots.clear(); }
    static void Activate(const std::vector<GameObject*>& roots);

    std::vector<LoadError> errors;

    void Defer(const std::string& ref, std::function<bool(GameObject*, FieldContext&)> apply,
               const FieldContext& at) override;
    size_t Mark() const override { return _serial; }
    void Hold(const void* slot, size_t from) override;
    void Drop(size_t from) override;

private:
    struct Scope {
        std::unordered_map<std::string, GameObject*> ids;
    };
    struct Pending {
        std::string ref;
        Scope* scope;
        std::function<bool(GameObject*, FieldContext&)> apply;
        std::string file, path;
        size_t serial;
    };

    GameObject* NewObject(Transform* parent);
    GameObject* BuildObject(const Json& j, FieldContext& c, Transform* parent, Scope& scope);
    GameObject* BuildInstance(const Json& j, FieldContext& c, Transform* parent, Scope& outer);
    bool ApplyTransform(Transform* t, const Json& j, FieldContext& c);
    bool ApplyCommon(GameObject* go, const Json& j, FieldContext& c, Scope& scope);
    bool BuildComponent(GameObject* go, const Json& j, FieldContext& c);
    bool ApplyOverrides(GameObject* root, const Json& j, FieldContext& c);
    bool BuildChildren(GameObject* go, const Json& j, FieldContext& c, Scope& scope);
    bool ResolveAll();

    Scene* _scene;
    std::vector<std::unique_ptr<Scope>> _scopes;
    Scope* _current = nullptr;
    std::vector<Pending> _pending;
    size_t _serial = 0;  // of the next deferred reference
    // The references each decoded field holds, as a serial range [first, second).
    std::unordered_map<const void*, std::pair<size_t, size_t>> _held;
    std::vector<GameObject*> _roots;
    std::vector<std::string> _templateStack;
};

}  // namespace tf
