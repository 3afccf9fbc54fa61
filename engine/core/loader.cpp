/*
 * Turns JSON scene and template documents into object trees in two phases. Objects are first built
 * inert: transforms, components and fields are filled in, ids are recorded per scope, and
 * references to other objects wait in a pending list. Once the whole tree exists the references
 * are bound, and only then does a commit mark the objects active and run their hooks; a failed
 * build is torn down by an abort instead. Errors gather in one list across nested templates, so a
 * single load can report several faults, and one entry is enough to fail the build.
 */
#include "engine/core/loader.h"

#include <fstream>
#include <sstream>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/core/types.h"

namespace tf {

namespace {
const std::initializer_list<std::string_view> kObjectKeys = {"id", "name", "tag", "layer", "active",
                                                             "transform", "components", "children"};
// An instance gets its components from its template, so "overrides" stands here in place of
// "components", which is reported as unknown on an instance.
const std::initializer_list<std::string_view> kInstanceKeys = {"template", "id",        "name",      "tag",
                                                               "layer",    "active",    "transform", "overrides",
                                                               "children"};

bool OneOf(const std::string& key, std::initializer_list<std::string_view> keys) {
    for (auto k : keys)
        if (k == key) return true;
    return false;
}

// Reports each unknown key instead of stopping at the first. Callers give up on the object when
// this returns false, so a misspelt key fails the load rather than being ignored.
bool CheckKeys(const Json& j, std::initializer_list<std::string_view> keys, FieldContext& c) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!OneOf(it.key(), keys)) {
            auto s = c.Member(it.key());
            c.Error("unknown key");
            ok = false;
        }
    }
    return ok;
}
}  // namespace

// Reads and parses a content JSON file; faults go to errors with the file's name.
bool ReadContentJson(const std::string& normalized, Json* out, std::vector<LoadError>* errors) {
    const std::string display = content::DisplayName(normalized);
    std::ifstream in(content::FilePath(normalized), std::ios::binary);
    if (!in) {
        errors->push_back({display, "", "file not found"});
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    JsonTextFault fault;
    // For a syntax error fault.path is empty, and the entry then carries just the file and the
    // message.
    if (!ParseJsonText(ss.str(), out, &fault)) {
        errors->push_back({display, fault.path, fault.message});
        return false;
    }
    return true;
}

SceneBuilder::SceneBuilder(Scene* scene) : _scene(scene) {}
SceneBuilder::~SceneBuilder() = default;

// Keeps the scope that is current now, because the same id may occur in several scopes, and the
// file and path, so that an error met in ResolveAll still names the field. The serial orders the
// entries and lets Hold and Drop withdraw them by range.
void SceneBuilder::Defer(const std::string& ref, std::function<bool(GameObject*, FieldContext&)> apply,
                         const FieldContext& at) {
    _pending.push_back({ref, _current, std::move(apply), at.file, at.path, _serial++});
}

// Ties a slot to the references deferred for it, as the half-open serial range from `from` to the
// current serial. Holding the slot again withdraws the older range, so a replaced value cannot be
// applied later. For example, a slot held with range 4 to 6 and then held again from 9 with the
// serial at 10 loses entries 4 and 5 and keeps 9 to 10.
void SceneBuilder::Hold(const void* slot, size_t from) {
    auto [it, fresh] = _held.try_emplace(slot, from, _serial);
    if (fresh) return;
    // Nested values (the calls of a list of records) were deferred inside the old range, so they go too.
    const size_t first = it->second.first, last = it->second.second;
    std::erase_if(_pending, [first, last](const Pending& p) { return p.serial >= first && p.serial < last; });
    it->second = {from, _serial};
}

// Withdraws the references deferred at or after `from`. The serial itself is not wound back, so
// ranges stored by Hold never come to cover newer entries.
void SceneBuilder::Drop(size_t from) {
    std::erase_if(_pending, [from](const Pending& p) { return p.serial >= from; });
}

// Hands a bare object to the scene, which owns it from then on, and returns a raw pointer for the
// rest of the build. The object starts neither live nor active in the hierarchy; Activate changes
// both.
GameObject* SceneBuilder::NewObject(Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject("GameObject"));
    GameObject* go = owned.get();
    _scene->Adopt(std::move(owned), parent == nullptr);
    go->Attach(std::make_unique<Transform>(), TypeInfoOf(typeid(Transform)), 0);
    if (parent) {
        // The link to the parent is made by hand on both sides, and the version has to move with
        // every such change of the child list, as it does in Abort.
        go->_transform->_parent = parent;
        parent->_children.push_back(go->_transform);
        ++parent->_childrenVersion;
    }
    return go;
}

bool SceneBuilder::BuildSceneFile(const std::string& contentPath) {
    auto norm = content::Normalize(contentPath);
    if (!norm) {
        errors.push_back({contentPath, "", "not a valid content path"});
        return false;
    }
    const Json* root = AssetDatabase::LoadDocument(*norm, &errors);
    if (!root) return false;
    return BuildSceneJson(*root, content::DisplayName(*norm));
}

bool SceneBuilder::BuildSceneJson(const Json& root, const std::string& displayName) {
    FieldContext c(displayName, &errors, this);
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        c.Error("expected {\"objects\": [...]}");
        return false;
    }
    // Each scope is allocated on its own, so the raw pointers held by _current and by pending
    // references stay valid while nested instances add more scopes.
    _scopes.push_back(std::make_unique<Scope>());
    Scope* scope = _scopes.back().get();
    _current = scope;
    const Json& objects = root["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        auto s = c.Member("objects");
        auto si = c.Index(i);
        // Roots are recorded even when faults were met inside them, so that Abort can find and
        // remove them. The loop goes on after a bad object to report faults in the later ones too.
        if (GameObject* go = BuildObject(objects[i], c, nullptr, *scope)) _roots.push_back(go);
    }
    if (!errors.empty()) return false;
    return ResolveAll();
}

// Builds one template as a root of this builder. A null result means failure, with the reasons in
// errors; the caller must then call Abort, since a partly built tree may already be in the scene.
GameObject* SceneBuilder::BuildTemplate(const Template& t, Transform* parent, const Vec3* position,
                                        const Quat* rotation) {
    _scopes.push_back(std::make_unique<Scope>());
    Scope* scope = _scopes.back().get();
    _current = scope;
    // The open template is on the stack while its tree is built, so that BuildInstance can refuse
    // a nested instance of the same path.
    _templateStack.push_back(t.path());
    FieldContext c(content::DisplayName(t.path()), &errors, this);
    GameObject* go = BuildObject(t.root(), c, parent, *scope);
    _templateStack.pop_back();
    if (go) _roots.push_back(go);
    if (!go || !errors.empty()) return nullptr;
    // The given placement is set after the template's own transform was read, so it wins over it.
    if (position) go->_transform->SetPosition(*position);
    if (rotation) go->_transform->SetRotation(*rotation);
    if (!ResolveAll()) return nullptr;
    return go;
}

// Returns null only when no object was created for j. Faults in the transform, components or
// children are left in errors and the object is still returned, so the build goes on and finds
// further faults.
GameObject* SceneBuilder::BuildObject(const Json& j, FieldContext& c, Transform* parent, Scope& scope) {
    if (!j.is_object()) {
        c.Error("expected an object");
        return nullptr;
    }
    if (j.contains("template")) return BuildInstance(j, c, parent, scope);
    if (!CheckKeys(j, kObjectKeys, c)) return nullptr;
    GameObject* go = NewObject(parent);
    ApplyCommon(go, j, c, scope);
    if (j.contains("transform")) {
        auto s = c.Member("transform");
        ApplyTransform(go->_transform, j["transform"], c);
    }
    if (j.contains("components")) {
        auto s = c.Member("components");
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            c.Error("expected an array");
        } else {
            for (size_t i = 0; i < comps.size(); ++i) {
                auto si = c.Index(i);
                BuildComponent(go, comps[i], c);
            }
        }
    }
    // Children come after the components because a component may replace the transform;
    // go->_transform is read again there, so the children hang under the final one.
    BuildChildren(go, j, c, scope);
    return go;
}

bool SceneBuilder::BuildChildren(GameObject* go, const Json& j, FieldContext& c, Scope& scope) {
    if (!j.contains("children")) return true;
    auto s = c.Member("children");
    const Json& children = j["children"];
    if (!children.is_array()) {
        c.Error("expected an array");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < children.size(); ++i) {
        auto si = c.Index(i);
        // The &= does not short-circuit, so the remaining children are built even after one has
        // failed.
        ok &= BuildObject(children[i], c, go->_transform, scope) != nullptr;
    }
    return ok;
}

// Applies the keys that plain objects and instances share. For an instance it runs twice: first
// with the template root's JSON and the inner scope, then with the instance's JSON and the outer
// scope, so the instance's values win.
bool SceneBuilder::ApplyCommon(GameObject* go, const Json& j, FieldContext& c, Scope& scope) {
    bool ok = true;
    if (j.contains("id")) {
        auto s = c.Member("id");
        // A slash is refused because ResolveAll splits a reference at its first slash into an id
        // and a child path.
        if (!j["id"].is_string() || j["id"].get<std::string>().empty() ||
            j["id"].get<std::string>().find('/') != std::string::npos) {
            c.Error("expected an id without '/'");
            ok = false;
        } else if (!scope.ids.emplace(j["id"].get<std::string>(), go).second) {
            c.Error("duplicate id \"" + j["id"].get<std::string>() + "\"");
            ok = false;
        }
    }
    if (j.contains("name")) {
        auto s = c.Member("name");
        ok &= FieldCodec<std::string>::Decode(go->_name, j["name"], c);
    } else if (j.contains("id") && j["id"].is_string() && go->_name == "GameObject") {
        // The id serves as the name only while the default name is still there. An instance with
        // id "c1" of a template named "Crate" stays "Crate"; if the template gives neither name
        // nor id, it becomes "c1".
        go->_name = j["id"].get<std::string>();
    }
    if (j.contains("tag")) {
        auto s = c.Member("tag");
        std::string tag;
        if (FieldCodec<std::string>::Decode(tag, j["tag"], c)) {
            if (!ProjectSettings::Current().HasTag(tag)) {
                c.Error("unknown tag \"" + tag + "\"");
                ok = false;
            } else {
                go->_tag = tag;
            }
        }
    }
    if (j.contains("layer")) {
        auto s = c.Member("layer");
        const Json& l = j["layer"];
        // A layer is given by name or by integer. Other JSON types leave -1 here, which the range
        // check refuses.
        int index = -1;
        if (l.is_string()) index = ProjectSettings::Current().LayerIndex(l.get<std::string>());
        if (l.is_number_integer()) index = l.get<int>();
        if (index < 0 || index > 31) {
            c.Error("unknown layer " + l.dump());
            ok = false;
        } else {
            go->SetLayer(index);
        }
    }
    if (j.contains("active")) {
        auto s = c.Member("active");
        // Only the object's own flag is written. Going through SetActive is not wanted during the
        // build; Activate works out the hierarchy state later.
        ok &= FieldCodec<bool>::Decode(go->_activeSelf, j["active"], c);
    }
    return ok;
}

// Keys that are absent leave the present values alone, so an instance can move its template's root
// without restating rotation and scale. Each value is decoded into a local first and stored only
// on success.
bool SceneBuilder::ApplyTransform(Transform* t, const Json& j, FieldContext& c) {
    if (!j.is_object()) {
        c.Error("expected {\"position\", \"rotation\", \"scale\"}");
        return false;
    }
    if (!CheckKeys(j, {"position", "rotation", "scale"}, c)) return false;
    bool ok = true;
    if (j.contains("position")) {
        auto s = c.Member("position");
        Vec3 p = t->_localPosition;
        if (FieldCodec<Vec3>::Decode(p, j["position"], c)) t->_localPosition = p; else ok = false;
    }
    if (j.contains("rotation")) {
        auto s = c.Member("rotation");
        Quat q;
        if (FieldCodec<Quat>::Decode(q, j["rotation"], c)) t->_localRotation = q; else ok = false;
    }
    if (j.contains("scale")) {
        auto s = c.Member("scale");
        // Scale takes three forms: a single number, a pair or a full vector. The pair [2, 3]
        // becomes (2, 3, 1), leaving z unscaled.
        const Json& v = j["scale"];
        if (v.is_number()) {
            float f = 1;
            if (FieldCodec<float>::Decode(f, v, c)) t->_localScale = Vec3(f); else ok = false;
        } else if (v.is_array() && v.size() == 2) {
            Vec2 xy;
            if (FieldCodec<Vec2>::Decode(xy, v, c)) t->_localScale = Vec3(xy.x, xy.y, 1.0f); else ok = false;
        } else {
            Vec3 sc;
            if (FieldCodec<Vec3>::Decode(sc, v, c)) t->_localScale = sc; else ok = false;
        }
    }
    // The local fields were written directly, past the setters, so the transform has to be told
    // that they changed.
    t->Invalidate(true);
    return ok;
}

namespace {
// The cast to Object fixes which base the untyped pointer addresses, since a void pointer loses
// the type and a later cast cannot adjust the address.
bool DecodeComponentFields(Component* comp, const TypeInfo& info, const Json& j, FieldContext& c,
                           std::initializer_list<std::string_view> reserved) {
    return detail::DecodeObject(info.fields, info.fieldIndex, static_cast<void*>(static_cast<Object*>(comp)), j, c,
                                reserved);
}
}  // namespace

bool SceneBuilder::BuildComponent(GameObject* go, const Json& j, FieldContext& c) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        c.Error("expected a component {\"type\": ...}");
        return false;
    }
    const std::string type = j["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info || info->kind != TypeKind::Component) {
        auto s = c.Member("type");
        c.Error("unknown component type \"" + type + "\"");
        return false;
    }
    Component* comp = nullptr;
    std::unique_ptr<Object> made = info->create();
    // Transforms are listed among the components but take the place of the existing one instead of
    // being added. The release and the new owner pass the same object on under its own type.
    if (auto* t = dynamic_cast<Transform*>(made.get())) {
        made.release();
        std::unique_ptr<Transform> owned(t);
        // Only the plain Transform from NewObject may be replaced; an object that already has
        // another kind is refused.
        if (go->_transform->Type() != TypeInfoOf(typeid(Transform))) {
            c.Error("an object has one transform");
            return false;
        }
        go->ReplaceTransform(std::move(owned), info);
        comp = go->_transform;
    } else {
        auto* cc = dynamic_cast<Component*>(made.get());
        made.release();
        // The hook mask is stored with the component here, while activation waits until Commit.
        comp = go->Attach(std::unique_ptr<Component>(cc), info, info->hooks);
    }
    if (j.contains("enabled")) {
        auto s = c.Member("enabled");
        // The flag is set before activation, so the component is already in its final enabled
        // state when Activate reaches it.
        FieldCodec<bool>::Decode(comp->_enabled, j["enabled"], c);
    }
    return DecodeComponentFields(comp, *info, j, c, {"type", "enabled"});
}

// Builds the template's tree in a scope of its own, then lays the instance's keys over it in this
// order: common keys, transform, overrides, extra children. References inside the template thus
// stay within this copy.
GameObject* SceneBuilder::BuildInstance(const Json& j, FieldContext& c, Transform* parent, Scope& outer) {
    if (!CheckKeys(j, kInstanceKeys, c)) return nullptr;
    std::string path;
    {
        auto s = c.Member("template");
        if (!FieldCodec<std::string>::Decode(path, j["template"], c)) return nullptr;
    }
    auto norm = content::Normalize(path);
    if (!norm) {
        auto s = c.Member("template");
        c.Error("not a valid content path \"" + path + "\"");
        return nullptr;
    }
    // Catches cycles through several templates as well: if A instances B and B instances A, the
    // stack holds A and B when A is met again, and the message reads A -> B -> A.
    for (const std::string& open : _templateStack) {
        if (open == *norm) {
            std::string chain;
            for (const std::string& p : _templateStack) chain += p + " -> ";
            auto s = c.Member("template");
            c.Error("template instances itself: " + chain + *norm);
            return nullptr;
        }
    }
    // Load faults go to a separate list so that each can be reported at this instance's "template"
    // field.
    std::vector<LoadError> terr;
    const Template* t = AssetDatabase::LoadTemplate(*norm, &terr);
    if (!t) {
        auto s = c.Member("template");
        for (auto& e : terr) c.Error("cannot load template: " + e.ToString());
        return nullptr;
    }

    // A fresh scope lets two instances of one template use the same inner ids without clashing.
    _scopes.push_back(std::make_unique<Scope>());
    Scope* inner = _scopes.back().get();
    Scope* saved = _current;
    _current = inner;
    _templateStack.push_back(*norm);
    FieldContext tc(content::DisplayName(*norm), &errors, this);
    const size_t before = errors.size();
    GameObject* go = BuildObject(t->root(), tc, parent, *inner);
    // Errors added by the template's build get the place of the instance appended. With nested
    // instances each level adds its own suffix, the innermost first.
    for (size_t i = before; i < errors.size(); ++i)
        errors[i].message += " (instanced at " + c.file + " " + c.path + ")";
    _templateStack.pop_back();
    // Restored before the overrides are read, so that references written there look up ids of the
    // surrounding document, not of the template.
    _current = saved;
    if (!go) return nullptr;

    ApplyCommon(go, j, c, outer);
    if (j.contains("transform")) {
        auto s = c.Member("transform");
        ApplyTransform(go->_transform, j["transform"], c);
    }
    if (j.contains("overrides")) {
        auto s = c.Member("overrides");
        ApplyOverrides(go, j["overrides"], c);
    }
    // Extra children are appended after the template's own, and their ids belong to the outer
    // scope.
    BuildChildren(go, j, c, outer);
    return go;
}

// Applies fields to components the template has already built; it never adds a component. A faulty
// entry is reported and skipped, and the others are still applied.
bool SceneBuilder::ApplyOverrides(GameObject* root, const Json& j, FieldContext& c) {
    if (!j.is_object()) {
        c.Error("expected {\"Type\": {fields}, \"Child/Path:Type\": {fields}}");
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto s = c.Member(it.key());
        const std::string& key = it.key();
        // The last colon splits the key: "Arm/Hand:Light" gives the child path "Arm/Hand" and the
        // type "Light". A key without a colon, or with nothing before it, addresses the root.
        const size_t colon = key.rfind(':');
        const std::string childPath = colon == std::string::npos ? "" : key.substr(0, colon);
        const std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
        Transform* target = childPath.empty() ? root->_transform : root->_transform->Find(childPath);
        if (!target) {
            c.Error("no child \"" + childPath + "\" in the template");
            ok = false;
            continue;
        }
        Component* comp = nullptr;
        // The first component with exactly this type name is taken, so a second one of the same
        // type on the object cannot be reached by an override.
        for (auto& cc : target->gameObject()->_components)
            if (cc->Type() && cc->Type()->name == type) {
                comp = cc.get();
                break;
            }
        if (!comp) {
            c.Error("the template has no " + type + " there");
            ok = false;
            continue;
        }
        if (!it.value().is_object()) {
            c.Error("expected an object of fields");
            ok = false;
            continue;
        }
        if (it.value().contains("enabled")) {
            auto se = c.Member("enabled");
            ok &= FieldCodec<bool>::Decode(comp->_enabled, it.value()["enabled"], c);
        }
        ok &= DecodeComponentFields(comp, *comp->Type(), it.value(), c, {"enabled"});
    }
    return ok;
}

// Binds the pending references, which works only after the whole tree is built because a reference
// may point to a later object. It returns false if errors holds anything, including faults from
// before this call.
bool SceneBuilder::ResolveAll() {
    std::vector<Pending> pending;
    pending.swap(_pending);
    for (Pending& p : pending) {
        FieldContext c(p.file, &errors, nullptr);
        c.path = p.path;
        std::string_view ref = p.ref;
        ref.remove_prefix(1);  // '#'
        // "#door/Hinge" has lost its first character by now and gives the id "door" and the child
        // path "Hinge". Without a slash the whole rest is the id.
        const size_t slash = ref.find('/');
        const std::string id(ref.substr(0, slash));
        auto it = p.scope->ids.find(id);
        if (it == p.scope->ids.end()) {
            c.Error("dangling reference \"" + p.ref + "\": no object with id \"" + id + "\"");
            continue;
        }
        GameObject* go = it->second;
        if (slash != std::string_view::npos) {
            Transform* t = go->_transform->Find(ref.substr(slash + 1));
            if (!t) {
                c.Error("dangling reference \"" + p.ref + "\": no such child");
                continue;
            }
            go = t->gameObject();
        }
        p.apply(go, c);
    }
    return errors.empty();
}

void SceneBuilder::Activate(const std::vector<GameObject*>& roots) {
    // Every object of the file is marked active first, so that hooks of the first objects already
    // find the later ones (by tag, name or type); then the hooks run in file order.
    std::function<void(GameObject*, bool)> preset = [&](GameObject* go, bool parentActive) {
        go->_live = true;
        go->_activeInHierarchy = parentActive && go->_activeSelf && !go->_destroying;
        for (Transform* c : go->_transform->children()) preset(c->gameObject(), go->_activeInHierarchy);
    };
    for (GameObject* r : roots) {
        Transform* p = r->_transform->parent();
        // Under an existing parent the roots take over its active state; a root without a parent
        // counts as having an active one.
        preset(r, p ? p->gameObject()->activeInHierarchy() : true);
    }
    Runtime* rt = Runtime::Current();
    std::function<void(GameObject*)> run = [&](GameObject* go) {
        // Hooks that ran earlier may have killed or deactivated this object, so its state is
        // checked again here and before each component.
        if (!go->IsAlive() || !go->_activeInHierarchy) return;
        // Counting by index with the size read anew each time allows a hook to add components,
        // which may reallocate the vector.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            if (!go->_activeInHierarchy) return;
            rt->ActivateComponent(go->_components[i].get());
        }
        // A copy is walked because a hook may change the child list. An object's components run
        // before those of its children.
        for (Transform* c : std::vector<Transform*>(go->_transform->children())) run(c->gameObject());
    };
    for (GameObject* r : std::vector<GameObject*>(roots)) run(r);
}

// To be called after a successful build. Clearing the roots makes a second Commit or a later Abort
// do nothing.
void SceneBuilder::Commit() {
    Activate(_roots);
    _roots.clear();
}

// Removes what was built, children before their parent, marking components and objects dead before
// the scene gives up ownership and the object is freed.
void SceneBuilder::Abort() {
    std::function<void(GameObject*)> drop = [&](GameObject* go) {
        for (Transform* c : std::vector<Transform*>(go->_transform->children())) drop(c->gameObject());
        for (auto& comp : go->_components) comp->MarkDead();
        go->MarkDead();
        if (Scene* s = go->scene()) s->Release(go).reset();
    };
    for (GameObject* r : _roots) {
        Transform* t = r->_transform;
        // A parent from outside the build outlives the dropped root, so the root is taken out of
        // its child list first; otherwise a dangling pointer would remain there.
        if (Transform* p = t->parent()) {
            auto& sib = p->_children;
            sib.erase(std::find(sib.begin(), sib.end(), t));
            ++p->_childrenVersion;
        }
        drop(r);
    }
    _roots.clear();
}

// ---- instancing ----

namespace {
// Null pos or rot keeps the template's own placement. The new object goes into the parent's scene,
// or into the active scene without a parent.
GameObject* InstantiateImpl(const Template* original, Transform* parent, const Vec3* pos, const Quat* rot) {
    if (!original) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    Runtime* rt = Runtime::Current();
    Scene* scene = parent && parent->gameObject() ? parent->gameObject()->scene() : rt->ActiveScene();
    // The builder is local to the call, so a hook that instantiates something during Commit works
    // with its own scopes and pending references.
    SceneBuilder b(scene);
    GameObject* go = b.BuildTemplate(*original, parent, pos, rot);
    if (!go) {
        // Whatever was built of a faulty instance is dropped without hooks.
        AssetDatabase::LogErrors(b.errors);
        b.Abort();
        return nullptr;
    }
    b.Commit();
    return go;
}
}  // namespace

GameObject* Instantiate(const Template* original, Transform* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const Template* original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

}  // namespace tf
