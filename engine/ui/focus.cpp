/*
 * Moves a single UI focus between controls and draws a ring round it, with everything kept in the
 * one state that St() returns. Frame drives it: pointer events come first, then a focus that can
 * no longer be reached is dropped, then the preferred control is tried, and last the commands go
 * to Navigate one by one. Reachability comes from the canvases: Collect gathers candidate controls
 * and raycast-blocking graphics in one walk, and Targets keeps the candidates that are topmost at
 * their own centre. DrawRing only reads the state.
 */
#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/render/painter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace tf {
namespace {

struct FocusState {
    Ref<Selectable> current;
    Ref<Selectable> preferred;
    // Stays true until the preferred control takes the focus, its reference reads null, or
    // Navigate shows or moves the focus. Frame retries meanwhile, so a screen may name its control
    // before it can be reached.
    bool preferPending = false;
    // May stay true while current is null; Frame takes that as the cue to pick a new control,
    // which is why RingShown and DrawRing test both.
    bool ring = false;
    Ref<Selectable> hovered;
};

FocusState& St() {
    static FocusState s;
    return s;
}

// Axis-aligned screen box of an element. All four corners are transformed, because a rotation or a
// y flip in the matrix can turn any of them into the smallest or largest.
void Bounds(const RectTransform* rt, Vec2& lo, Vec2& hi) {
    const UiRect r = rt->rect();
    const Affine2& m = rt->ScreenMatrix();
    const Vec2 corners[4] = {m.Apply(r.min), m.Apply({r.min.x + r.size.x, r.min.y}), m.Apply(r.max()),
                             m.Apply({r.min.x, r.min.y + r.size.y})};
    lo = hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
}

bool Navigable(const Selectable* s) { return s && s->navigable && s->IsInteractable(); }

// Cheap first look: any control that could take the focus at all.
bool AnyNavigable() {
    for (Selectable* s : Selectable::All())
        if (Navigable(s)) return true;
    return false;
}

struct Collected {
    struct Hit {
        RectTransform* rt;
        Selectable* owner;
    };
    std::vector<FocusTarget> targets;
    std::vector<size_t> targetOrder;  // index into hits at which each target appeared
    std::vector<Hit> hits;
};

// Canvas::VisitAll callback; user is the Collected being filled. Controls and hits are gathered
// independently, so a plain graphic with no owner still counts as cover over the controls beneath
// it.
void Collect(void* user, RectTransform* rt, const GroupState& gs, Selectable* owner) {
    auto* c = static_cast<Collected*>(user);
    Selectable* sel = rt->selectable();
    if (sel && sel == owner && gs.interactable && sel->navigable && sel->interactable() && !sel->gameObject()->IsDestroying()) {
        FocusTarget t;
        t.selectable = sel;
        Bounds(rt, t.min, t.max);
        // Boxes of half a pixel or less in either direction, such as collapsed elements, cannot
        // take the focus.
        if (t.max.x - t.min.x > 0.5f && t.max.y - t.min.y > 0.5f) {
            c->targets.push_back(t);
            c->targetOrder.push_back(c->hits.size());
        }
    }
    if (Graphic* g = rt->graphic(); g && g->Enabled() && g->raycastTarget && gs.blocksRaycasts)
        c->hits.push_back({rt, owner});
}

// Rows top to bottom (an element whose centre lies within the row's first element joins it),
// left to right in a row.
void ScreenOrder(std::vector<FocusTarget>& targets) {
    std::stable_sort(targets.begin(), targets.end(),
                     [](const FocusTarget& a, const FocusTarget& b) { return a.centre().y < b.centre().y; });
    size_t start = 0;
    while (start < targets.size()) {
        size_t end = start + 1;
        const FocusTarget& first = targets[start];
        // The row is measured against its first element only, so it cannot creep downwards. With a
        // first box from y 100 to 140 (centre 120, half height 20), a centre at 135 joins the row
        // and one at 140 starts the next.
        while (end < targets.size() && targets[end].centre().y <= first.max.y &&
               targets[end].centre().y - first.centre().y < (first.max.y - first.min.y) * 0.5f)
            ++end;
        std::stable_sort(targets.begin() + static_cast<std::ptrdiff_t>(start), targets.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const FocusTarget& a, const FocusTarget& b) { return a.centre().x < b.centre().x; });
        start = end;
    }
}

const FocusTarget* Find(const std::vector<FocusTarget>& targets, const Selectable* s) {
    for (const FocusTarget& t : targets)
        if (t.selectable == s) return &t;
    return nullptr;
}

// Still reachable where it was laid out last: interactable and the top hit at its centre.
bool StillReachable(Selectable* s) {
    // One raycast against the existing layout, much cheaper than the full walk in Targets().
    if (!Navigable(s) || s->gameObject()->IsDestroying()) return false;
    RectTransform* rt = s->rectTransform();
    if (!rt) return false;
    Vec2 lo, hi;
    Bounds(rt, lo, hi);
    return Canvas::RaycastAll((lo + hi) * 0.5f).selectable == s;
}

// Prefer()'s control once it can be reached the way Targets() reaches controls.
bool Reachable(Selectable* s) {
    if (!Navigable(s)) return false;
    const std::vector<FocusTarget> targets = UiFocus::Targets();
    return Find(targets, s) != nullptr;
}

Selectable* Pick(const std::vector<FocusTarget>& targets) {
    FocusState& st = St();
    if (const FocusTarget* p = Find(targets, st.preferred.Get())) return p->selectable;
    return targets.empty() ? nullptr : targets.front().selectable;
}

// The nearest target that way; the offset across the move counts double, so that the focus
// keeps to its row or column.
Selectable* Toward(const std::vector<FocusTarget>& targets, const FocusTarget& from, NavCommand c) {
    const Vec2 o = from.centre();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const FocusTarget& t : targets) {
        // The control being left must not compete with the others.
        if (t.selectable == from.selectable) continue;
        const Vec2 d = t.centre() - o;
        float along = 0, across = 0;
        switch (c) {
            case NavCommand::Left: along = -d.x, across = d.y; break;
            case NavCommand::Right: along = d.x, across = d.y; break;
            case NavCommand::Up: along = -d.y, across = d.x; break;
            case NavCommand::Down: along = d.y, across = d.x; break;
            default: return nullptr;
        }
        // Skips controls that are level with the current one or behind it.
        if (along <= 1.0f) continue;
        // Moving right, a control 100 px along and 10 across scores 120 and beats one 60 along and
        // 40 across, which scores 140. On a tie the earlier one in screen order stays.
        const float score = along + 2.0f * std::fabs(across);
        if (score < bestScore) bestScore = score, best = t.selectable;
    }
    return best;
}

}  // namespace

Selectable* UiFocus::Current() { return St().current.Get(); }
Selectable* UiFocus::Preferred() { return St().preferred.Get(); }
bool UiFocus::RingShown() { return St().ring && St().current.Get() != nullptr; }
Selectable* UiFocus::Hovered() { return St().hovered.Get(); }

void UiFocus::Set(Selectable* selectable) {
    St().current = selectable;
    St().ring = selectable != nullptr;
}

void UiFocus::Prefer(Selectable* selectable) {
    St().preferred = selectable;
    St().preferPending = selectable != nullptr;
}

void UiFocus::Reset() { St() = FocusState{}; }

std::vector<FocusTarget> UiFocus::Targets() {
    Collected c;
    Canvas::VisitAll(&Collect, &c);
    std::vector<FocusTarget> out;
    out.reserve(c.targets.size());
    for (size_t i = 0; i < c.targets.size(); ++i) {
        const FocusTarget& t = c.targets[i];
        const Vec2 p = t.centre();
        // The topmost hit at the centre must belong to this control.
        Selectable* top = nullptr;
        bool any = false;
        // Walks the hits backwards, so the graphic visited last counts as topmost. A null owner
        // there rules the control out as well.
        for (size_t h = c.hits.size(); h-- > 0;) {
            Vec2 local;
            RectTransform* rt = c.hits[h].rt;
            if (rt->ScreenToLocal(p, local) && rt->rect().Contains(local)) {
                top = c.hits[h].owner;
                any = true;
                break;
            }
        }
        if (any && top == t.selectable) out.push_back(t);
    }
    ScreenOrder(out);
    return out;
}

void UiFocus::Navigate(NavCommand command) {
    FocusState& st = St();
    Selectable* cur = st.current.Get();
    // Submit comes before the ring check, so it presses a reachable focus even when a mouse press
    // has hidden the ring. Nothing is written to the state after OnSubmit, so a focus change made
    // by the handler stands.
    if (command == NavCommand::Submit && cur && StillReachable(cur)) {
        st.ring = true;
        Ref<Selectable> keep(cur);
        cur->OnSubmit();
        return;
    }
    // Avoids the canvas walk when no control could take the focus.
    if (!AnyNavigable()) return;
    const std::vector<FocusTarget> targets = Targets();
    // Null both when nothing is focused and when the focused control is not reachable; past the
    // next check, cur is therefore non-null and in targets.
    const FocusTarget* from = Find(targets, cur);
    // The first key only shows where the focus is (or puts it on the screen's first control).
    if (!from || !st.ring) {
        st.current = from ? cur : Pick(targets);
        st.ring = st.current.Get() != nullptr;
        st.preferPending = false;
        return;
    }
    // The control gets Left and Right first; when it returns true it has used the key and the
    // focus stays put.
    if ((command == NavCommand::Left || command == NavCommand::Right) && cur->OnMoveKey(command == NavCommand::Right))
        return;
    Selectable* next = nullptr;
    if (command == NavCommand::Next || command == NavCommand::Previous) {
        const auto it = std::find_if(targets.begin(), targets.end(),
                                     [cur](const FocusTarget& t) { return t.selectable == cur; });
        const auto i = static_cast<size_t>(it - targets.begin());
        const size_t n = targets.size();
        // Wraps at both ends. Adding n first keeps the unsigned index from underflowing: with 3
        // targets, Previous from 0 gives (0 + 3 - 1) % 3 = 2.
        next = targets[command == NavCommand::Next ? (i + 1) % n : (i + n - 1) % n].selectable;
    } else if (command != NavCommand::Submit) {
        next = Toward(targets, *from, command);
    }
    if (next) st.current = next;
    st.preferPending = false;
}

void UiFocus::Frame(const std::vector<NavCommand>& commands, const std::vector<PointerEvent>& pointers) {
    FocusState& st = St();
    const PointerEvent* lastHover = nullptr;
    for (const PointerEvent& e : pointers) {
        // Scripted pointer events neither hide the ring nor move the hover.
        if (e.source == PointerSource::Script) continue;
        if (e.phase == PointerPhase::Press) st.ring = false;
        if (e.source == PointerSource::Mouse) lastHover = &e;
    }
    if (lastHover) {
        // One raycast for the frame, at the last mouse position. Frames without mouse events keep
        // the old hover until its control stops being interactable.
        const UiHit hit = Canvas::RaycastAll(lastHover->position);
        st.hovered = hit.selectable && hit.selectable->IsInteractable() ? hit.selectable : nullptr;
    } else if (Selectable* h = st.hovered.Get(); h && !h->IsInteractable()) {
        st.hovered = nullptr;
    }

    // Checked only while the ring shows or a command has arrived; otherwise a hidden focus is left
    // as it is and costs no raycast.
    if (Selectable* cur = st.current.Get(); cur && (st.ring || !commands.empty()) && !StillReachable(cur))
        st.current = nullptr;
    if (st.preferPending) {
        Selectable* p = st.preferred.Get();
        if (!p) {
            st.preferPending = false;
        } else if (Reachable(p)) {
            // The ring flag is left alone: if it was hidden, the next key other than Submit shows
            // this control instead of moving away from it.
            st.current = p;
            st.preferPending = false;
        }
    }
    // Keys in use and nothing focused (the screen changed under the focus): the screen's first.
    if (st.ring && !st.current && commands.empty() && AnyNavigable()) {
        // Only for frames without commands, since Navigate makes the same pick itself.
        st.current = Pick(Targets());
        st.ring = true;
    }
    for (NavCommand c : commands) Navigate(c);
}

void UiFocus::DrawRing(Painter& painter) {
    FocusState& st = St();
    Selectable* cur = st.current.Get();
    if (!st.ring || !cur || !cur->IsInteractable()) return;
    RectTransform* rt = cur->rectTransform();
    if (!rt) return;
    Vec2 lo, hi;
    Bounds(rt, lo, hi);
    // A bright outline with a soft halo, a little outside the control, thicker on big screens.
    const float px = std::max(2.0f, std::round(static_cast<float>(std::min(Screen::Width(), Screen::Height())) / 270.0f));
    const Color halo{0.35f, 0.85f, 1.0f, 0.35f};
    const Color line{0.55f, 0.95f, 1.0f, 1.0f};
    // Four bars; the side bars stop short of the top and bottom ones, so the translucent halo does
    // not blend twice in the corners.
    auto frame = [&painter](Vec2 a, Vec2 b, float w, const Color& c) {
        painter.DrawRect({a.x, a.y}, {b.x, a.y + w}, c);
        painter.DrawRect({a.x, b.y - w}, {b.x, b.y}, c);
        painter.DrawRect({a.x, a.y + w}, {a.x + w, b.y - w}, c);
        painter.DrawRect({b.x - w, a.y + w}, {b.x, b.y - w}, c);
    };
    const Vec2 gap{px * 1.5f, px * 1.5f};
    // With px = 4 the halo runs from 10 px outside the box to 2 px inside it, and the line from 6
    // px to 2 px outside, leaving 4 px of halo on either side of the line.
    frame(lo - gap - Vec2{px, px}, hi + gap + Vec2{px, px}, px * 3, halo);
    frame(lo - gap, hi + gap, px, line);
}

}  // namespace tf
