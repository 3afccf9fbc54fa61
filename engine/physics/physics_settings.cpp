// The project's physics settings: gravity, iterations, sleep tolerances and which layers meet.
#include <nlohmann/json.hpp>

#include "engine/core/project.h"
#include "engine/physics/physics_world.h"

namespace tf {

// Builds the physics settings from defaults and the project's JSON. Each layer has a 32-bit mask
// of the layers it meets; all bits start set, and the project's ignore list clears pairs through
// SetLayerCollision. Values that are absent or refused keep their defaults, with refusals recorded
// as errors, so loading yields usable settings even from a faulty file.
PhysicsSettings2D::PhysicsSettings2D() {
    for (uint32_t& m : collides) m = 0xFFFFFFFFu;
}

// Writes both directions so the table stays symmetric: for layers 3 and 5, bit 5 of collides[3]
// and bit 3 of collides[5] change together. Indices outside 0 to 31 are ignored, as shifting by
// them would be undefined.
void PhysicsSettings2D::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (collide) {
        collides[a] |= 1u << b;
        collides[b] |= 1u << a;
    } else {
        collides[a] &= ~(1u << b);
        collides[b] &= ~(1u << a);
    }
}

PhysicsSettings2D PhysicsSettings2D::FromProject(const ProjectSettings& project, std::vector<LoadError>* errors) {
    PhysicsSettings2D s;
    const Json& j = project.physics();
    std::vector<LoadError> local;
    // Errors go to the caller's list, or to a local one that is dropped when null was passed.
    FieldContext c("content/project.json", errors ? errors : &local);
    auto sc = c.Member("physics");
    auto number = [&](const char* key, float& out, bool positive) {
        if (!j.contains(key)) return;
        auto m = c.Member(key);
        // Decoded into a copy, so a value that fails decoding or the range check leaves the
        // setting as it was.
        float v = out;
        if (!FieldCodec<float>::Decode(v, j[key], c)) return;
        if (positive ? v <= 0 : v < 0) {
            c.Error(positive ? "expected a number above 0" : "expected a number of at least 0");
            return;
        }
        out = v;
    };
    auto integer = [&](const char* key, int& out) {
        if (!j.contains(key)) return;
        auto m = c.Member(key);
        int v = out;
        if (!FieldCodec<int>::Decode(v, j[key], c)) return;
        // Zero or negative iteration counts are refused and the default stays.
        if (v < 1) {
            c.Error("expected an integer of at least 1");
            return;
        }
        out = v;
    };
    if (j.contains("gravity")) {
        auto m = c.Member("gravity");
        FieldCodec<Vec2>::Decode(s.gravity, j["gravity"], c);
    }
    integer("velocityIterations", s.velocityIterations);
    integer("positionIterations", s.positionIterations);
    number("linearSleepTolerance", s.linearSleepTolerance, false);
    number("angularSleepTolerance", s.angularSleepTolerance, false);
    number("timeToSleep", s.timeToSleep, false);
    number("airDrag", s.airDrag, false);
    if (j.contains("ignore")) {
        auto m = c.Member("ignore");
        const Json& list = j["ignore"];
        if (!list.is_array()) {
            c.Error("expected a list of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                auto e = c.Index(i);
                const Json& p = list[i];
                // A malformed pair is reported and skipped, and the pairs after it still apply.
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                    c.Error("expected [layer, layer]");
                    continue;
                }
                const int a = project.LayerIndex(p[0].get<std::string>());
                const int b = project.LayerIndex(p[1].get<std::string>());
                if (a < 0 || b < 0) {
                    // Names the first unknown layer of the pair; when both are unknown, the second
                    // goes unreported until the first is corrected.
                    c.Error("unknown layer \"" + (a < 0 ? p[0] : p[1]).get<std::string>() + "\"");
                    continue;
                }
                s.SetLayerCollision(a, b, false);
            }
        }
    }
    return s;
}

}  // namespace tf
