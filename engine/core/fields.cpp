/*
 * Decodes JSON values into typed fields and runs the calls that content wires to objects.
 * DecodeObject finds each JSON key in a field table and passes its value to that field's decoder;
 * the FieldCodec specialisations convert single values with the shared helpers. A decoder that
 * refuses a value records a fault in the FieldContext and returns false, with Member and Index
 * guards keeping the path right for their scope. ObjectCall shares one table of actions between
 * registration, decoding and Invoke, so an action must be registered before content that names it
 * is decoded.
 */
#include "engine/core/fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <typeindex>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/types.h"

namespace tf {

// A name without a layer adds no bit. If the only known name is on layer 3, the mask is 8.
LayerMask LayerMask::GetMask(std::initializer_list<std::string> names) {
    uint32_t v = 0;
    for (auto& n : names) {
        const int i = ProjectSettings::Current().LayerIndex(n);
        if (i >= 0) v |= 1u << i;
    }
    return LayerMask(v);
}

namespace detail {

// A JSON number as a finite float or double within +-max.
template <class T>
bool FiniteNumber(const Json& v, T* out, double max = static_cast<double>(std::numeric_limits<T>::max())) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The negated form also refuses NaN, which fails both comparisons. The test comes before the
    // cast, so 1e39 is refused as a float instead of being narrowed out of range. On failure the
    // output is left alone.
    if (!(d >= -max && d <= max)) return false;
    *out = static_cast<T>(d);
    return true;
}
constexpr const char* kOutOfRange = "number out of range (not finite as a float)";

bool IsNull(const Json& v) { return v.is_null(); }
bool IsArray(const Json& v) { return v.is_array(); }
bool IsObject(const Json& v) { return v.is_object(); }
size_t Size(const Json& v) { return v.size(); }
const Json& At(const Json& array, size_t i) { return array[i]; }

Whole DecodeWhole(const Json& v, int64_t* s, uint64_t* u, double* d) {
    // Must come before the integer test, which is true for unsigned numbers as well; otherwise
    // values above the int64_t maximum would be read as signed.
    if (v.is_number_unsigned()) {
        *u = v.get<uint64_t>();
        return Whole::Unsigned;
    }
    if (v.is_number_integer()) {
        *s = v.get<int64_t>();
        return Whole::Signed;
    }
    // Whole numbers written with a fraction ("3.0"), within the range a cast can hold.
    if (v.is_number_float() && std::fabs(v.get<double>()) < 9.2e18 &&
        v.get<double>() == static_cast<double>(static_cast<int64_t>(v.get<double>()))) {
        *d = v.get<double>();
        return Whole::Fraction;
    }
    return Whole::None;
}

bool DecodeNumber(const Json& v, FieldContext& c, double max, double* out) {
    if (!v.is_number()) {
        c.Error("expected a number");
        return false;
    }
    // The type was checked above, so a failure here can only mean the range, and the two cases get
    // different messages.
    if (!FiniteNumber(v, out, max)) {
        c.Error(kOutOfRange);
        return false;
    }
    return true;
}

// Accepts a name, matched exactly, or an integer. An unknown name is answered with the full list
// of names, in table order.
bool DecodeEnum(const Json& v, FieldContext& c, const std::vector<std::pair<std::string, int64_t>>& names,
                int64_t* out) {
    if (v.is_string()) {
        for (auto& [n, e] : names) {
            if (n == v.get<std::string>()) {
                *out = e;
                return true;
            }
        }
        std::string list;
        for (auto& [n, e] : names) list += (list.empty() ? "" : ", ") + n;
        c.Error("unknown value \"" + v.get<std::string>() + "\" (expected one of: " + list + ")");
        return false;
    }
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        // With an empty name table there is nothing to check against, and any integer passes.
        if (!names.empty()) {
            bool known = false;
            for (auto& [nm, e] : names) known |= e == n;
            if (!known) {
                c.Error("no value numbered " + std::to_string(n));
                return false;
            }
        }
        *out = n;
        return true;
    }
    c.Error("expected a name or a number");
    return false;
}

// Fills up to n floats. An array may hold from minCount to n numbers, and elements it leaves out
// keep what the caller put in the buffer, so callers preset their defaults. A failure can leave
// the buffer partly written; the codecs below therefore decode into a local array and assign the
// result only on success.
bool DecodeFloats(float* out, int n, const Json& v, FieldContext& c, int minCount, const char* what) {
    // A bare number is spread over all n elements, but only for callers that accept a single
    // value.
    if (v.is_number() && minCount <= 1) {
        float f = 0;
        if (!FiniteNumber(v, &f)) {
            c.Error(kOutOfRange);
            return false;
        }
        for (int i = 0; i < n; ++i) out[i] = f;
        return true;
    }
    if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > n) {
        c.Error(std::string("expected ") + what);
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            c.Error(std::string("expected ") + what);
            return false;
        }
        if (!FiniteNumber(v[i], &out[i])) {
            // Narrows the path so that the fault names the element, such as Offset[1], rather than
            // the whole field.
            auto s = c.Index(i);
            c.Error(kOutOfRange);
            return false;
        }
    }
    return true;
}

std::string_view JsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        // Signed, unsigned and floating-point numbers are separate types in the library and share
        // this answer.
        default: return "a number";
    }
}

// Expects an object, since asking an array iterator for its key throws. Fields that the JSON
// doesn't mention are not touched, and reserved keys are passed over for the caller to handle. It
// goes on after a fault, so one pass reports the faults of every field.
bool DecodeObject(const std::vector<FieldInfo>& fields, const std::unordered_map<std::string, size_t>& index,
                  void* obj, const Json& j, FieldContext& c, std::initializer_list<std::string_view> reserved) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool skip = false;
        for (auto r : reserved) skip |= r == it.key();
        if (skip) continue;
        // Narrowed before the lookup so that an unknown field is named in its own fault. The guard
        // restores the path at the end of each turn.
        auto s = c.Member(it.key());
        auto f = index.find(it.key());
        if (f == index.end()) {
            c.Error("unknown field");
            ok = false;
            continue;
        }
        // The compound assignment doesn't short-circuit, so later fields are still decoded after
        // an earlier one failed.
        ok &= fields[f->second].decode(obj, it.value(), c);
    }
    return ok;
}

// Checks the form of a reference only and hands the text back; null becomes an empty string. It
// doesn't look for the object.
bool DecodeRefString(const Json& v, FieldContext& c, std::string* ref) {
    if (v.is_null()) {
        ref->clear();
        return true;
    }
    // A lone "#" is too short, as at least one character must follow it.
    if (!v.is_string() || v.get<std::string>().size() < 2 || v.get<std::string>()[0] != '#') {
        c.Error("expected a reference \"#id/Child/Path\" or null");
        return false;
    }
    // A context without a sink can't take references to scene objects. Null was accepted above, so
    // it stays valid even there.
    if (!c.refs) {
        c.Error("references to scene objects are not allowed here");
        return false;
    }
    *ref = v.get<std::string>();
    return true;
}

}  // namespace detail

bool FieldCodec<bool>::Decode(bool& out, const Json& v, FieldContext& c) {
    if (!v.is_boolean()) {
        c.Error("expected true or false");
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool FieldCodec<std::string>::Decode(std::string& out, const Json& v, FieldContext& c) {
    if (!v.is_string()) {
        c.Error("expected a string");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool FieldCodec<Vec2>::Decode(Vec2& out, const Json& v, FieldContext& c) {
    float f[2] = {0, 0};
    if (!detail::DecodeFloats(f, 2, v, c, 2, "[x, y]")) return false;
    out = {f[0], f[1]};
    return true;
}

bool FieldCodec<Vec3>::Decode(Vec3& out, const Json& v, FieldContext& c) {
    float f[3] = {0, 0, 0};
    // Two numbers are enough: [1, 2] leaves z at the 0 set above.
    if (!detail::DecodeFloats(f, 3, v, c, 2, "[x, y] or [x, y, z]")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool FieldCodec<Vec4>::Decode(Vec4& out, const Json& v, FieldContext& c) {
    float f[4] = {0, 0, 0, 0};
    if (!detail::DecodeFloats(f, 4, v, c, 4, "[x, y, z, w]")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldCodec<Quat>::Decode(Quat& out, const Json& v, FieldContext& c) {
    // A bare number is a turn about z in degrees, the short form for 2D.
    if (v.is_number()) {
        float z = 0;
        if (!detail::FiniteNumber(v, &z)) {
            c.Error(detail::kOutOfRange);
            return false;
        }
        out = Transform::EulerToQuat({0, 0, z});
        return true;
    }
    Vec3 e;
    // The Vec3 codec would also take two numbers, so the count of three is checked here first.
    if (!v.is_array() || v.size() != 3) {
        c.Error("expected Euler degrees [x, y, z] or a number for z");
        return false;
    }
    if (!FieldCodec<Vec3>::Decode(e, v, c)) return false;
    out = Transform::EulerToQuat(e);
    return true;
}

namespace {
// Value of one hex digit, or -1 for any other character.
int Hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

bool FieldCodec<Color>::Decode(Color& out, const Json& v, FieldContext& c) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool good = true;
            // Each turn reads the two digits after position i: three turns for "#rrggbb", four
            // with alpha. "#ff8000" gives 1, 128/255 (about 0.502) and 0, and alpha stays at its
            // preset 1.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                // The loop runs on after a bad digit, but the channels are then never used.
                if (hi < 0 || lo < 0) good = false;
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (good) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        c.Error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        return false;
    }
    // Alpha is preset to opaque for the three-number form. Numbers are only checked to be finite
    // floats, so channels above 1 are accepted.
    float f[4] = {1, 1, 1, 1};
    if (!detail::DecodeFloats(f, 4, v, c, 3, "a colour [r, g, b] or [r, g, b, a]")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Takes a bare array of keys or an object holding it under "keys". Each key is a short array or an
// object with named members, and the two forms can be mixed in one list.
bool FieldCodec<AnimationCurve>::Decode(AnimationCurve& out, const Json& v, FieldContext& c) {
    const Json* keys = &v;
    if (v.is_object()) {
        // Reading a missing key from a const JSON object is undefined, so its presence is checked
        // first.
        if (!v.contains("keys")) {
            c.Error("expected {\"keys\": [...]}");
            return false;
        }
        keys = &v["keys"];
    }
    if (!keys->is_array()) {
        c.Error("expected curve keys [[time, value, inTangent, outTangent], ...]");
        return false;
    }
    // Keys gather here and reach the curve only when all are good, so a failed decode leaves the
    // old curve whole.
    std::vector<Keyframe> frames;
    bool ok = true;
    for (size_t i = 0; i < keys->size(); ++i) {
        auto s = c.Index(i);
        const Json& k = (*keys)[i];
        Keyframe f;
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            // A key of two numbers keeps both tangents at 0 and so is flat at that point. [[0, 0],
            // [1, 1]] eases in and out: at 0.25 it reads 0.15625, not 0.25.
            float n[4] = {0, 0, 0, 0};
            bool nums = true, finite = true;
            for (size_t x = 0; x < k.size(); ++x) {
                nums &= k[x].is_number();
                finite &= detail::FiniteNumber(k[x], &n[x]);
            }
            if (!nums || !finite) {
                // FiniteNumber also fails on values that aren't numbers, so the type flag decides
                // which message applies.
                c.Error(nums ? detail::kOutOfRange : "expected numbers");
                ok = false;
                continue;
            }
            f.time = n[0];
            f.value = n[1];
            if (k.size() == 4) {
                f.inTangent = n[2];
                f.outTangent = n[3];
            }
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            auto num = [&](const char* name, float& dst) {
                // Only the tangents can be missing here, as time and value were required above; a
                // missing tangent stays 0.
                if (!k.contains(name)) return true;
                return detail::FiniteNumber(k[name], &dst);
            };
            if (!num("time", f.time) || !num("value", f.value) || !num("inTangent", f.inTangent) ||
                !num("outTangent", f.outTangent)) {
                c.Error("expected finite numbers");
                ok = false;
                continue;
            }
        } else {
            c.Error("expected a key [time, value] or [time, value, inTangent, outTangent]");
            ok = false;
            continue;
        }
        frames.push_back(f);
    }
    if (!ok) return false;
    // Keys may be written in any order because SetKeys sorts them. An empty array gives a curve
    // without keys.
    out.SetKeys(std::move(frames));
    return true;
}

// Every member is optional: {} decodes to a blended gradient without keys, which reads opaque
// white. As with curves, all faults are collected first and the output is replaced only when there
// are none.
bool FieldCodec<Gradient>::Decode(Gradient& out, const Json& v, FieldContext& c) {
    if (!v.is_object()) {
        c.Error("expected {\"colorKeys\": [[t, r, g, b], ...], \"alphaKeys\": [[t, a], ...]}");
        return false;
    }
    bool ok = true;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    GradientMode mode = GradientMode::Blend;
    for (auto it = v.begin(); it != v.end(); ++it) {
        auto s = c.Member(it.key());
        const Json& list = it.value();
        if (it.key() == "mode") {
            // Comparing a JSON value of another type with a string is simply false, so a number
            // here ends in the error below.
            if (list == "Blend") {
                mode = GradientMode::Blend;
            } else if (list == "Fixed") {
                mode = GradientMode::Fixed;
            } else {
                c.Error("expected \"Blend\" or \"Fixed\"");
                ok = false;
            }
            continue;
        }
        const bool isColor = it.key() == "colorKeys";
        if (!isColor && it.key() != "alphaKeys") {
            c.Error("unknown field");
            ok = false;
            continue;
        }
        if (!list.is_array()) {
            c.Error("expected an array");
            ok = false;
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            auto si = c.Index(i);
            const Json& k = list[i];
            const size_t want = isColor ? 4 : 2;
            // A colour key may carry a fifth number. It must be a finite float like the others but
            // isn't stored; alpha comes from "alphaKeys".
            bool good = k.is_array() && (k.size() == want || (isColor && k.size() == 5));
            float n[5] = {0, 0, 0, 0, 0};
            bool finite = true;
            if (good)
                for (size_t x = 0; x < k.size(); ++x) {
                    good &= k[x].is_number();
                    finite &= detail::FiniteNumber(k[x], &n[x]);
                }
            if (!good || !finite) {
                c.Error(!good ? (isColor ? "expected [time, r, g, b]" : "expected [time, alpha]") : detail::kOutOfRange);
                ok = false;
                continue;
            }
            if (isColor) {
                // Content puts the time first and the key structs put it last: [0.5, 1, 0, 0] is
                // red at time 0.5.
                colors.push_back({Color(n[1], n[2], n[3]), n[0]});
            } else {
                alphas.push_back({n[1], n[0]});
            }
        }
    }
    if (!ok) return false;
    out = Gradient(std::move(colors), std::move(alphas), mode);
    return true;
}

// Accepts raw bits, one of two fixed words or a list of layer names. An empty list gives a mask
// with no layers.
bool FieldCodec<LayerMask>::Decode(LayerMask& out, const Json& v, FieldContext& c) {
    if (v.is_number_integer()) {
        // The integer is the mask itself, not a layer index: 5 selects layers 0 and 2, and -1 sets
        // all 32 bits.
        out = LayerMask(static_cast<uint32_t>(v.get<int64_t>()));
        return true;
    }
    if (v.is_string() && (v == "Everything" || v == "Nothing")) {
        out = v == "Everything" ? LayerMask::Everything() : LayerMask::Nothing();
        return true;
    }
    if (!v.is_array()) {
        c.Error("expected a list of layer names");
        return false;
    }
    uint32_t bits = 0;
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = c.Index(i);
        // An entry that isn't a string gets the same -1 as an unknown name, so one message covers
        // both.
        const int index = v[i].is_string() ? ProjectSettings::Current().LayerIndex(v[i].get<std::string>()) : -1;
        if (index < 0) {
            c.Error("unknown layer " + v[i].dump());
            ok = false;
            continue;
        }
        bits |= 1u << index;
    }
    // One unknown layer refuses the whole list, so a mask with only some of its layers is never
    // stored.
    if (ok) out = LayerMask(bits);
    return ok;
}

// ---- designer-wired calls ----

namespace {
struct CallMethod {
    std::function<bool(Component&)> matches;
    std::function<void(Component&)> call;
};
// One component name's entry: a single test for whether a component is of that class, shared by
// all the actions registered under the name.
struct CallType {
    std::function<bool(Component&)> matches;
    std::map<std::string, std::function<void(Component&)>> actions;
};
std::map<std::string, CallType>& CallTypes() {
    // Built on first use, so a registration that runs during static initialisation finds the map
    // ready.
    static std::map<std::string, CallType> types;
    return types;
}
// The component class by its content name: one that registered calls, or a registered component.
std::function<bool(Component&)> Matcher(const std::string& type) {
    // Registered calls take precedence over the type registry. An unknown name yields an empty
    // function, which callers must test for before calling it.
    auto it = CallTypes().find(type);
    if (it != CallTypes().end()) return it->second.matches;
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info || info->kind != TypeKind::Component) return {};
    const std::type_index cpp = info->cppType;
    // Compares the exact dynamic type, so a class derived from the named one doesn't match.
    return [cpp](Component& c) { return std::type_index(typeid(c)) == cpp; };
}
}  // namespace

void ObjectCall::RegisterMethod(const std::string& type, const std::string& action,
                                std::function<bool(Component&)> matches, std::function<void(Component&)> call) {
    // Creates the entry on the first action of a type. Later registrations replace the test for
    // all of that type's actions, and a repeated action name replaces the earlier call.
    CallType& t = CallTypes()[type];
    t.matches = std::move(matches);
    t.actions[action] = std::move(call);
}

bool ObjectCall::HasMethod(const std::string& type, const std::string& action) {
    auto it = CallTypes().find(type);
    return it != CallTypes().end() && it->second.actions.count(action) > 0;
}

// Does nothing when the target is gone or the component or action can't be found; Decode is where
// wrong names are reported. The names are looked up on every call.
void ObjectCall::Invoke() const {
    GameObject* go = target.Get();
    if (!go) return;
    // Acts on the object itself, so it is handled before any component lookup. It is the one
    // action here that reads value.
    if (action == "SetActive") {
        go->SetActive(value);
        return;
    }
    const std::function<bool(Component&)> matches = Matcher(component);
    if (!matches) return;
    std::function<void(Component&)> call;
    // Enable and Disable need no registration and work for any component class that Matcher knows.
    // For them call stays empty, which the loop takes as the sign to set the enabled state.
    if (action != "Enable" && action != "Disable") {
        auto t = CallTypes().find(component);
        if (t == CallTypes().end()) return;
        auto a = t->second.actions.find(action);
        if (a == t->second.actions.end()) return;
        call = a->second;
    }
    for (auto& owned : go->components()) {
        Component* c = owned.get();
        // Components no longer alive are passed over, so a later live one of the same class can be
        // picked.
        if (!c->IsAlive() || !matches(*c)) continue;
        // The function returns straight after acting, so the loop never resumes over a component
        // list that the action may have changed.
        if (call) {
            call(*c);
        } else {
            c->SetEnabled(action == "Enable");
        }
        return;  // the first component of that class, as a reference to it would pick
    }
}

// Checks the shape first, then whether the names fit together, and the target last. It writes into
// the output as it goes, so the result is usable only when this returns true; a missing
// "component" or "value" leaves that member as it was.
bool FieldCodec<ObjectCall>::Decode(ObjectCall& out, const Json& v, FieldContext& c) {
    if (!v.is_object()) {
        c.Error("expected a call { \"target\", \"action\", ... }");
        return false;
    }
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        if (key != "target" && key != "component" && key != "action" && key != "value") {
            auto m = c.Member(key);
            c.Error("unknown field");
            ok = false;
        }
    }
    if (!v.contains("target") || !v.contains("action")) {
        c.Error("a call needs a \"target\" and an \"action\"");
        return false;
    }
    {
        // The braces end this guard before the next one starts. Otherwise the path for "component"
        // would read "action.component".
        auto m = c.Member("action");
        ok &= FieldCodec<std::string>::Decode(out.action, v["action"], c);
    }
    if (v.contains("component")) {
        auto m = c.Member("component");
        ok &= FieldCodec<std::string>::Decode(out.component, v["component"], c);
    }
    if (v.contains("value")) {
        auto m = c.Member("value");
        ok &= FieldCodec<bool>::Decode(out.value, v["value"], c);
    }
    // The checks below compare the decoded strings, so they run only when all of them were read
    // properly.
    if (!ok) return false;
    if (out.action == "SetActive") {
        if (!out.component.empty()) {
            auto m = c.Member("component");
            c.Error("\"SetActive\" acts on the object; leave out \"component\"");
            return false;
        }
    } else if (out.component.empty()) {
        auto m = c.Member("component");
        c.Error("the action \"" + out.action + "\" needs the component it acts on");
        return false;
    } else if (!Matcher(out.component)) {
        auto m = c.Member("component");
        c.Error("unknown component \"" + out.component + "\"");
        // Catches at load a name that Invoke would pass over in silence. The two built-in actions
        // are exempt because they are never looked up in the table.
        return false;
    } else if (out.action != "Enable" && out.action != "Disable" && !ObjectCall::HasMethod(out.component, out.action)) {
        auto m = c.Member("action");
        c.Error("\"" + out.component + "\" has no action \"" + out.action + "\"");
        return false;
    }
    // This guard lasts until the function returns, so a fault from the reference codec still
    // carries the "target" path.
    auto m = c.Member("target");
    return FieldCodec<Ref<GameObject>>::Decode(out.target, v["target"], c);
}

}  // namespace tf
