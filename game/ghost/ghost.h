#pragma once
// The ghost of the level's best flight: the recorder keeps the craft's pose and flames every
// physics step and offers a won flight to the ghost store; the view flies the kept flight beside
// the player as a translucent craft with its flames, step for step.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/render_types.h"
#include "game/data/ghost_store.h"

namespace tf {

class Lander;
class LevelPlayData;
class LevelManager;
class SpriteRenderer;
class LineRenderer;

// The frame a craft shows now.
GhostFrame GhostFrameOf(const Lander& lander);

class GhostRecorder : public Component {
public:
    LevelPlayData* LevelData = nullptr;
    // Room kept from the start, so recording allocates nothing during a flight of this length.
    float ReserveSeconds = 300;

    static void Fields(FieldList<GhostRecorder>& f);

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    const std::vector<GhostFrame>& Frames() const { return _frames; }
    // What the won flight came to; kept once the landing is handled.
    bool Finished() const { return _finished; }

private:
    void Watch();
    void OnLanded(Lander* lander);
    void Keep();

    std::vector<GhostFrame> _frames;
    Ref<Lander> _lander;
    Ref<LevelManager> _level;
    bool _watching = false;
    bool _finished = false;
    bool _keepPending = false;
    int _stars = 0;
    float _time = 0;
};

class GhostView : public Component {
public:
    LevelPlayData* LevelData = nullptr;
    Color BodyColor{0.55f, 0.85f, 1.0f, 0.38f};
    Color FlameColor{1.0f, 0.66f, 0.3f, 0.6f};
    int SortingOrder = 4;  // under the craft

    static void Fields(FieldList<GhostView>& f);

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // A flight given by code (tests) instead of the kept one.
    void Fly(GhostFlight flight);
    bool Flying() const { return !_flight.frames.empty(); }
    const GhostFlight& Flight() const { return _flight; }
    size_t Step() const { return _step; }
    // The kept frame the ghost shows now.
    const GhostFrame& ShownFrame() const { return _flight.frames[std::min(_step, _flight.frames.size() - 1)]; }
    // The ghost's craft (its root), once flying.
    Transform* Craft() const { return _craft.Get(); }
    bool FlameShown(GhostFlame flame) const;

private:
    void Build();
    void Show(const GhostFrame& frame);

    GhostFlight _flight;
    size_t _step = 0;
    bool _counting = false;
    Ref<Transform> _craft;
    Ref<GameObject> _flames[3];
};

}  // namespace tf
