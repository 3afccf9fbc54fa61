/*
 * Draws drifting line streaks over the areas returned by FindFieldFlowAreas. The first time the
 * overlay is shown, Build makes all streaks once, and from then on showing or hiding only switches
 * their common root object. Each frame Update moves every streak's head along the flow of its
 * area, lays the tail out behind it and reseeds the streak when its life ends or the flow is gone.
 * _areas and _strongest run in parallel, and a streak's area index reads both, so neither may be
 * reordered or shortened alone.
 */
#include "game/ui/field_overlay.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/sdl_events.h"
#include "engine/render/components.h"
#include "game/data/game_settings.h"

namespace tf {

void FieldOverlay::Fields(FieldList<FieldOverlay>& f) {
    f.Add("LineColor", &FieldOverlay::LineColor);
    f.Add("StreaksPerSquareMetre", &FieldOverlay::StreaksPerSquareMetre);
    f.Add("MaxStreaksPerArea", &FieldOverlay::MaxStreaksPerArea);
    f.Add("Speed", &FieldOverlay::Speed);
    f.Add("Life", &FieldOverlay::Life);
    f.Add("Width", &FieldOverlay::Width);
    f.Add("TailLength", &FieldOverlay::TailLength);
    f.Add("SortingOrder", &FieldOverlay::SortingOrder);
}

void FieldOverlay::Start() {
    GameSettings::FieldOverlayChanged.Add(this, &FieldOverlay::OnSetting);
    // The listener holds a Ref rather than a bare this and gives up when it is empty, so an event
    // that arrives after the component is gone does nothing.
    Ref<FieldOverlay> self = this;
    _keyListener = AddSdlEventListener([self](const SDL_Event& e) {
        FieldOverlay* o = self.Get();
        if (!o) return;
        // The repeat check makes a held F4 count as one press; without it the overlay would
        // flicker at the key repeat rate.
        const bool key = e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_F4;
        const bool pad = e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_Y;
        // Only the setting is written here. The overlay itself follows through OnSetting, which
        // keeps it in step with changes made elsewhere, such as a settings toggle.
        if (key || pad) GameSettings::SetFieldOverlay(!o->Shown());
    });
    // The subscription reports only later changes, so the present value has to be applied by hand.
    SetShown(GameSettings::FieldOverlay());
}

void FieldOverlay::OnDestroy() {
    GameSettings::FieldOverlayChanged.Remove(this, &FieldOverlay::OnSetting);
    // A negative handle means no listener is registered; resetting it keeps a second call from
    // removing the same handle twice.
    if (_keyListener >= 0) RemoveSdlEventListener(_keyListener);
    _keyListener = -1;
}

void FieldOverlay::OnSetting(bool on) { SetShown(on); }

void FieldOverlay::SetShown(bool shown) {
    _shown = shown;
    // Build must come before the root is switched, because _root is empty until then. An overlay
    // that is never shown creates no objects.
    if (shown && !_built) Build();
    if (GameObject* root = _root.Get()) root->SetActive(shown);
}

// A linear congruential generator that relies on unsigned wraparound at 32 bits. The upper 24 bits
// are kept and divided by 2^24, which a float holds exactly, so the result is at least 0 and
// always below 1.
float FieldOverlay::Random01() {
    _random = _random * 1664525u + 1013904223u;
    return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

// Areas are collected once, here; one that appears later gets no streaks.
void FieldOverlay::Build() {
    _built = true;
    _areas = FindFieldFlowAreas();
    GameObject* root = GameObject::Create("FieldOverlay");
    _root = root;
    for (size_t a = 0; a < _areas.size(); ++a) {
        const Bounds2D& b = _areas[a].bounds;
        // The strongest push over a grid of the area: streaks are as fast and bright as their
        // share of it.
        float strongest = 0;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                // Nine samples each way, edges included: i = 0 lies on the minimum side, i = 4 in
                // the middle and i = 8 on the maximum side.
                const Vec2 p = b.min + b.size() * Vec2(static_cast<float>(i) / 8.0f, static_cast<float>(j) / 8.0f);
                strongest = std::max(strongest, glm::length(_areas[a].FlowAt(p)));
            }
        // A gravity field reads against twice normal gravity: a light field drifts slowly, a heavy
        // one fast.
        if (_areas[a].gravity) strongest = 2.0f * glm::length(Physics2D::gravity());
        // Pushed for every area, even when it is 0, so that the index stays equal to the area's.
        _strongest.push_back(strongest);
        const float area = b.size().x * b.size().y;
        // With the default settings 100 square metres give 50 streaks, 4 give 2 raised to 12, and
        // 400 give 200 cut to 60. The inner max keeps the upper bound from falling below 12, since
        // std::clamp needs its bounds in order.
        const int n = std::clamp(static_cast<int>(area * StreaksPerSquareMetre), 12, std::max(12, MaxStreaksPerArea));
        for (int k = 0; k < n; ++k) {
            Streak s;
            s.area = a;
            // Parenting to the root lets SetShown hide every streak with a single call.
            GameObject* go = GameObject::Create("Streak", root->transform());
            auto* line = go->AddComponent<LineRenderer>();
            line->useWorldSpace = true;
            // Sized here because Update writes the positions by index and never resizes them.
            line->positions.assign(kPoints, Vec3(0, 0, 0));
            line->startWidth = Width;
            line->endWidth = 0;
            line->startColor = LineColor;
            line->endColor = LineColor.WithAlpha(0);
            line->sortingOrder = SortingOrder;
            s.line = line;
            // A random starting age spreads the streaks over their life, so they don't all fade
            // and restart together.
            Seed(s, true);
            _streaks.push_back(s);
        }
    }
}

void FieldOverlay::Seed(Streak& s, bool anywhereInLife) {
    const Bounds2D& b = _areas[s.area].bounds;
    const Vec2 p = b.min + b.size() * Vec2(Random01(), Random01());
    // All points collapse onto the new place; otherwise the streak would keep a tail reaching back
    // to where it was.
    for (Vec2& q : s.points) q = p;
    s.age = anywhereInLife ? Random01() * Life : 0;
}

void FieldOverlay::Update() {
    if (!_shown) return;
    const float dt = Time::DeltaTime();
    // Refreshed before the loop so that all streaks of an area read the same state in this frame.
    for (FieldFlowArea& area : _areas) area.Refresh();
    for (Streak& s : _streaks) {
        const FieldFlowArea& area = _areas[s.area];
        const float strongest = _strongest[s.area];
        const Vec2 flow = area.Alive() ? area.FlowAt(s.points[0]) : Vec2(0, 0);
        const float strength = glm::length(flow);
        s.age += dt;
        // This also guards the divisions by strength and strongest below. Writing the last test as
        // a negation catches NaN as well as zero.
        if (s.age > Life || strength <= 0 || !(strongest > 0)) {
            Seed(s, false);
            continue;
        }
        // Capped because the flow can exceed the reference, between grid points or in a gravity
        // field stronger than twice normal.
        const float share = std::min(1.0f, strength / strongest);
        // Dividing by strength leaves only the direction; the pace comes from share. At half the
        // strongest push and Speed 4 the head moves 2 metres per second.
        s.points[0] += flow / strength * (Speed * share * dt);
        // The tail is traced back along the flow from the head: each streak is a stretch of the
        // flow line it is on, longer where the push is harder.
        const float step = TailLength * (0.4f + 0.6f * share) / static_cast<float>(kPoints - 1);
        // Each point starts from the one before it, so the order matters. At full share the
        // default tail is 1.6 metres in seven steps of about 0.23; as share nears 0 it shrinks to
        // 40 percent, 0.64 metres.
        for (int i = 1; i < kPoints; ++i) {
            const Vec2 back = area.FlowAt(s.points[i - 1]);
            const float len = glm::length(back);
            // Where there is no flow the point stays on its predecessor, which avoids a division
            // by zero and lets the rest of the tail bunch up there.
            s.points[i] = len > 0 ? s.points[i - 1] - back / len * step : s.points[i - 1];
        }
        if (LineRenderer* line = s.line.Get()) {
            for (int i = 0; i < kPoints; ++i) line->positions[static_cast<size_t>(i)] = Vec3(s.points[i], 0);
            // Fades in and out over its life, brighter where the push is harder.
            const float fade = std::min(1.0f, std::min(s.age, Life - s.age) * 2.0f);
            // Fade is full from half a second after the start until half a second before the end;
            // at age 0.25 it is 0.5. With full fade, share 0.5 and the default alpha 0.85, the
            // head's alpha is about 0.57.
            line->startColor = LineColor.WithAlpha(LineColor.a * fade * (0.35f + 0.65f * share));
        }
    }
}

TF_REGISTER_COMPONENT(FieldOverlay);

}  // namespace tf
