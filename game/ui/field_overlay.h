#pragma once
// The field overlay: short glowing streaks drift through every current, vortex and gravity field
// the way it pushes, faster and brighter where it pushes harder. On with its setting; F4 (or the
// gamepad's Y) switches it in flight.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/render_types.h"
#include "game/fields/field_flow.h"

namespace tf {

class LineRenderer;
class GameObject;

class FieldOverlay : public Component {
public:
    Color LineColor{0.55f, 0.95f, 1.0f, 0.85f};
    float StreaksPerSquareMetre = 0.5f;
    int MaxStreaksPerArea = 60;
    float Speed = 4.0f;  // metres per second at an area's strongest push
    float Life = 2.5f;   // seconds a streak drifts before it starts again
    float Width = 0.16f;
    float TailLength = 1.6f;  // metres at the strongest push
    int SortingOrder = 3;

    static void Fields(FieldList<FieldOverlay>& f);

    void Start() override;
    void OnDestroy() override;
    void Update() override;

    bool Shown() const { return _shown; }
    void SetShown(bool shown);
    size_t AreaCount() const { return _areas.size(); }
    size_t StreakCount() const { return _streaks.size(); }
    // A streak's head and where it came from, for tests.
    Vec2 StreakHead(size_t i) const { return _streaks[i].points[0]; }
    size_t StreakArea(size_t i) const { return _streaks[i].area; }

    static constexpr int kPoints = 8;

private:
    struct Streak {
        size_t area = 0;
        float age = 0;
        Vec2 points[kPoints];
        Ref<LineRenderer> line;
    };
    void Build();
    void Seed(Streak& s, bool anywhereInLife);
    float Random01();
    void OnSetting(bool on);

    std::vector<FieldFlowArea> _areas;
    std::vector<float> _strongest;  // per area
    std::vector<Streak> _streaks;
    Ref<GameObject> _root;
    bool _built = false;
    bool _shown = false;
    uint32_t _random = 0x9e3779b9u;  // its own numbers: the game's seeded ones must not move
    int _keyListener = -1;
};

}  // namespace tf
