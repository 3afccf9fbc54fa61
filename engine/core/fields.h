#pragma once
// Designer-set fields. Each component, data-asset or record type lists its fields once, by the
// names the designers use:
//
//   static void Fields(FieldList<Stalactite>& f) {
//       f.Add("Force", &Stalactite::Force);
//   }
//
// and the content loader fills them from JSON, reporting every fault with its file and field path.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/content_error.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace tf {

class GameObject;
class Transform;
class Component;
class DataAsset;
class Template;

using Json = nlohmann::json;

// Where references to objects in the same file wait until every object of the file exists.
class RefSink {
public:
    virtual ~RefSink() = default;
    virtual void Defer(const std::string& ref, std::function<bool(GameObject*, FieldContext&)> apply,
                       const FieldContext& at) = 0;
    // A field that is decoded again (an instance overriding its template) must not leave the old
    // value's references waiting: they would bind into storage that is gone or no longer used.
    // Mark() before decoding a value, then Hold(&field, mark) once it is in place: the references
    // deferred since the mark now belong to the field and the ones it held before are dropped.
    // Drop(mark) forgets the references of a value that was thrown away.
    virtual size_t Mark() const { return 0; }
    virtual void Hold(const void* /*slot*/, size_t /*from*/) {}
    virtual void Drop(size_t /*from*/) {}
};

// Names for enum fields, given once per enum type (inside namespace tf):
//   TF_ENUM_NAMES(ShowHideState, {"Hidden", ShowHideState::Hidden}, {"Shown", ShowHideState::Shown})
template <class E>
struct EnumNames {
    static const std::vector<std::pair<std::string, E>>& Get() {
        static const std::vector<std::pair<std::string, E>> none;
        return none;
    }
};
#define TF_ENUM_NAMES(E, ...)                                                 \
    template <>                                                               \
    struct EnumNames<E> {                                                     \
        static const std::vector<std::pair<std::string, E>>& Get() {          \
            static const std::vector<std::pair<std::string, E>> v{__VA_ARGS__}; \
            return v;                                                         \
        }                                                                     \
    };

// A set of layers, written in content as a list of layer names.
struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static LayerMask Nothing() { return LayerMask(0); }
    // From layer names of the project settings; unknown names are skipped.
    static LayerMask GetMask(std::initializer_list<std::string> names);
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
class FieldList;

namespace detail {
template <class T>
concept HasFields = requires(FieldList<T>& f) { T::Fields(f); };

struct RecordInfo {
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, size_t> index;
};
// Decodes the members of a JSON object into obj through fields; names in `reserved` are skipped.
bool DecodeObject(const std::vector<FieldInfo>& fields, const std::unordered_map<std::string, size_t>& index,
                  void* obj, const Json& j, FieldContext& c, std::initializer_list<std::string_view> reserved);
DataAsset* LoadAssetField(const Json& v, const std::type_info& expected, const char* expectedName, FieldContext& c,
                          bool* ok);
const Template* LoadTemplateField(const Json& v, FieldContext& c, bool* ok);
bool DecodeRefString(const Json& v, FieldContext& c, std::string* ref);
std::string_view JsonKind(const Json& v);
}  // namespace detail

template <class T>
class FieldList {
public:
    template <class B, class M>
    void Add(std::string name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "field of an unrelated type");
        fields.push_back({std::move(name), [member](void* obj, const Json& v, FieldContext& c) {
                              B* b = static_cast<T*>(obj);
                              return FieldCodec<M>::Decode(b->*member, v, c);
                          }});
    }
    // A field with its own decoding.
    void AddCustom(std::string name, std::function<bool(T&, const Json&, FieldContext&)> fn) {
        fields.push_back({std::move(name), [fn = std::move(fn)](void* obj, const Json& v, FieldContext& c) {
                              return fn(*static_cast<T*>(obj), v, c);
                          }});
    }
    // The fields of a base class.
    template <class B>
    void Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        FieldList<B> base;
        B::Fields(base);
        for (auto& f : base.fields) {
            fields.push_back({f.name, [d = f.decode](void* obj, const Json& v, FieldContext& c) {
                                  B* b = static_cast<T*>(obj);
                                  return d(static_cast<void*>(b), v, c);
                              }});
        }
    }

    std::vector<FieldInfo> fields;
};

// ---- codecs ----
// The codecs below ask JSON through the out-of-line queries of detail, so this header needs only
// the JSON forward declarations: the full library is compiled in fields.cpp and in the files that
// read JSON themselves (custom field decoders), not in every component header.

namespace detail {
bool IsNull(const Json& v);
bool IsArray(const Json& v);
bool IsObject(const Json& v);
size_t Size(const Json& v);
const Json& At(const Json& array, size_t i);
// A whole number: signed, unsigned, or written with a zero fraction ("3.0") within int64 range.
enum class Whole { None, Signed, Unsigned, Fraction };
Whole DecodeWhole(const Json& v, int64_t* s, uint64_t* u, double* d);
// A finite number within +-max, or an error in `c`.
bool DecodeNumber(const Json& v, FieldContext& c, double max, double* out);
bool DecodeEnum(const Json& v, FieldContext& c, const std::vector<std::pair<std::string, int64_t>>& names,
                int64_t* out);
// N floats as [a, b, ...] with at least minCount of them, or one number for all when minCount <= 1.
bool DecodeFloats(float* out, int n, const Json& v, FieldContext& c, int minCount, const char* what);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool Decode(bool& out, const Json& v, FieldContext& c);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Decode(T& out, const Json& v, FieldContext& c) {
        int64_t s = 0;
        uint64_t u = 0;
        double d = 0;
        switch (detail::DecodeWhole(v, &s, &u, &d)) {
            case detail::Whole::Signed: out = static_cast<T>(s); return true;
            case detail::Whole::Unsigned: out = static_cast<T>(u); return true;
            case detail::Whole::Fraction: out = static_cast<T>(d); return true;
            case detail::Whole::None: break;
        }
        c.Error("expected an integer");
        return false;
    }
};

// A number beyond the type's range would become infinite (and a physics body at an infinite
// position takes the physics library down).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Decode(T& out, const Json& v, FieldContext& c) {
        double d = 0;
        if (!detail::DecodeNumber(v, c, static_cast<double>(std::numeric_limits<T>::max()), &d)) return false;
        out = static_cast<T>(d);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Decode(std::string& out, const Json& v, FieldContext& c);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Decode(E& out, const Json& v, FieldContext& c) {
        static const std::vector<std::pair<std::string, int64_t>> names = [] {
            std::vector<std::pair<std::string, int64_t>> n;
            for (auto& [name, e] : EnumNames<E>::Get()) n.emplace_back(name, static_cast<int64_t>(e));
            return n;
        }();
        int64_t n = 0;
        if (!detail::DecodeEnum(v, c, names, &n)) return false;
        out = static_cast<E>(n);
        return true;
    }
};

template <>
struct FieldCodec<Vec2> {
    static bool Decode(Vec2& out, const Json& v, FieldContext& c);
};
template <>
struct FieldCodec<Vec3> {
    static bool Decode(Vec3& out, const Json& v, FieldContext& c);
};
template <>
struct FieldCodec<Vec4> {
    static bool Decode(Vec4& out, const Json& v, FieldContext& c);
};
// Rotations are written as Euler degrees [x, y, z], or one number for z.
template <>
struct FieldCodec<Quat> {
    static bool Decode(Quat& out, const Json& v, FieldContext& c);
};
// [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool Decode(Color& out, const Json& v, FieldContext& c);
};
// [[time, value, inTangent, outTangent], ...] or {"keys": [...]}; keys may also be objects.
template <>
struct FieldCodec<AnimationCurve> {
    static bool Decode(AnimationCurve& out, const Json& v, FieldContext& c);
};
// {"colorKeys": [[t, r, g, b], ...], "alphaKeys": [[t, a], ...], "mode": "Blend" | "Fixed"}
template <>
struct FieldCodec<Gradient> {
    static bool Decode(Gradient& out, const Json& v, FieldContext& c);
};
// ["Default", "Lander"] by layer names, or a number.
template <>
struct FieldCodec<LayerMask> {
    static bool Decode(LayerMask& out, const Json& v, FieldContext& c);
};

// References to objects in the same file: "#id/Child/Path"; null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Decode(Ref<T>& out, const Json& v, FieldContext& c) {
        std::string ref;
        if (!detail::DecodeRefString(v, c, &ref)) return false;
        if (ref.empty()) {
            out.Reset();
            if (c.refs) c.refs->Hold(&out, c.refs->Mark());  // an override to null stays null
            return true;
        }
        const size_t mark = c.refs->Mark();
        c.refs->Defer(ref, [&out, ref](GameObject* go, FieldContext& ctx) { return Bind(out, go, ref, ctx); }, c);
        c.refs->Hold(&out, mark);
        return true;
    }
    static bool Bind(Ref<T>& out, GameObject* go, const std::string& ref, FieldContext& ctx);
};

// Data assets and templates: "@path/in/content".
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static bool Decode(T*& out, const Json& v, FieldContext& c) {
        bool ok = true;
        DataAsset* a = detail::LoadAssetField(v, typeid(T), typeid(T).name(), c, &ok);
        if (!ok) return false;
        out = a ? dynamic_cast<T*>(a) : nullptr;
        if (a && !out) {
            c.Error("asset is not of the expected type");
            return false;
        }
        return true;
    }
};
template <>
struct FieldCodec<const Template*> {
    static bool Decode(const Template*& out, const Json& v, FieldContext& c) {
        bool ok = true;
        out = detail::LoadTemplateField(v, c, &ok);
        return ok;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Decode(std::vector<T>& out, const Json& v, FieldContext& c) {
        if (!detail::IsArray(v)) {
            c.Error("expected an array");
            return false;
        }
        const size_t mark = c.refs ? c.refs->Mark() : 0;
        std::vector<T> items(detail::Size(v));
        bool ok = true;
        for (size_t i = 0; i < items.size(); ++i) {
            auto scope = c.Index(i);
            ok &= FieldCodec<T>::Decode(items[i], detail::At(v, i), c);
        }
        if (!ok) {
            if (c.refs) c.refs->Drop(mark);
            return false;
        }
        // References captured the address of the elements above; move them into place element by
        // element is not safe, so the vector is swapped as a whole (buffers move, elements stay).
        // The old elements die here, so their references (a template's list under an instance's
        // override) are dropped first.
        if (c.refs) c.refs->Hold(&out, mark);
        out.swap(items);
        return true;
    }
};

// A designer-wired call on another object of the scene, so that hazards can be chained in level
// files ("when the holder completes, switch the door off and set the rock going"):
//   { "target": "#door", "action": "SetActive", "value": false }
//   { "target": "#drill", "component": "DrillingRig", "action": "Disable" }
//   { "target": "#rock", "component": "Activatable", "action": "Activate" }
// "SetActive" sets the target object active or not ("value", true when left out); "Enable" and
// "Disable" switch the named component of the target; any other action is a method the
// component's class registered by that name. Unknown components and actions are load errors.
struct ObjectCall {
    Ref<GameObject> target;
    std::string component;  // a component class name; empty for "SetActive"
    std::string action;
    bool value = true;

    // A target or component that is gone is skipped.
    void Invoke() const;

    // Registers `method` under `action` for components of class T (and classes derived from it),
    // named `type` in content. Call it once, where T registers itself.
    template <class T>
    static void RegisterMethod(const std::string& type, const std::string& action, void (T::*method)()) {
        RegisterMethod(type, action, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
                       [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }
    static void RegisterMethod(const std::string& type, const std::string& action,
                               std::function<bool(Component&)> matches, std::function<void(Component&)> call);
    static bool HasMethod(const std::string& type, const std::string& action);
};

// Calls made in order when something happened (a hazard's Completed, a holder filling up).
struct ObjectCalls {
    std::vector<ObjectCall> calls;
    void Invoke() const {
        for (const ObjectCall& call : calls) call.Invoke();
    }
    bool empty() const { return calls.empty(); }
};

template <>
struct FieldCodec<ObjectCall> {
    static bool Decode(ObjectCall& out, const Json& v, FieldContext& c);
};
template <>
struct FieldCodec<ObjectCalls> {
    static bool Decode(ObjectCalls& out, const Json& v, FieldContext& c) {
        return FieldCodec<std::vector<ObjectCall>>::Decode(out.calls, v, c);
    }
};

// Plain records held by value: any type with static Fields() that is not a runtime object.
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasFields<T> && !std::is_base_of_v<Object, T>>> {
    static const detail::RecordInfo& Info() {
        static const detail::RecordInfo info = [] {
            FieldList<T> list;
            T::Fields(list);
            detail::RecordInfo r;
            r.fields = std::move(list.fields);
            for (size_t i = 0; i < r.fields.size(); ++i) r.index[r.fields[i].name] = i;
            return r;
        }();
        return info;
    }
    static bool Decode(T& out, const Json& v, FieldContext& c) {
        if (!detail::IsObject(v)) {
            c.Error("expected an object");
            return false;
        }
        return detail::DecodeObject(Info().fields, Info().index, &out, v, c, {});
    }
};

}  // namespace tf

#include "engine/core/gameobject.h"

namespace tf {
template <class T>
bool FieldCodec<Ref<T>>::Bind(Ref<T>& out, GameObject* go, const std::string& ref, FieldContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
        out = go;
    } else if constexpr (std::is_same_v<T, Transform>) {
        out = go->transform();
    } else {
        T* comp = go->GetComponent<T>();
        if (!comp) {
            ctx.Error("\"" + ref + "\" has no component of the referenced type");
            return false;
        }
        out = comp;
    }
    return true;
}
}  // namespace tf
