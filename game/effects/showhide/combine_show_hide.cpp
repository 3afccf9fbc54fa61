#include "game/effects/showhide/combine_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

namespace {
// Each member in turn, held while it runs: what it does may change the list, which is read afresh
// for the next one (no copy of the list each time).
template <class T, class F>
void ForEachMember(const std::vector<Ref<T>>& members, F&& f) {
    for (size_t i = 0; i < members.size(); ++i) {
        const Ref<T> m = members[i];
        if (T* t = m.Get()) f(*t);
    }
}
}  // namespace

void CombineShowHide::Begin(Callback onCompleted, ShowHideState check, bool show) {
    m_OnCompleted = std::move(onCompleted);
    m_CheckState = check;
    const Callback& member = MemberDone();
    // Walked by index with each member held: a member's completion may change the designer list.
    for (size_t i = 0; i < ShowHideComponents.size(); ++i) {
        const Ref<BaseShowHide> m = ShowHideComponents[i];
        if (!m) continue;
        if (show) {
            m->Show(member);
        } else {
            m->Hide(member);
        }
    }
    // Members that already rested in the wanted state report nothing; an empty combine is done at once.
    Check();
}

void CombineShowHide::Check() {
    if (!m_OnCompleted) return;
    for (const auto& m : ShowHideComponents)
        if (m && m->State() != m_CheckState) return;
    // Reported once: the check also runs after the members were started.
    Callback done = std::move(m_OnCompleted);
    m_OnCompleted = nullptr;
    done();
}

void CombineShowHide::OnShow(Callback onCompleted) { Begin(std::move(onCompleted), ShowHideState::Shown, true); }
void CombineShowHide::OnHide(Callback onCompleted) { Begin(std::move(onCompleted), ShowHideState::Hidden, false); }

const Callback& CombineShowHide::MemberDone() {
    // Made once: every show and hide hands the same completion to the members.
    if (!_memberDone) _memberDone = BindWeak(this, [this] { Check(); });
    return _memberDone;
}

void CombineShowHide::OnSetShown() {
    ForEachMember(ShowHideComponents, [](BaseShowHide& m) { m.SetShown(); });
}

void CombineShowHide::OnSetHidden() {
    ForEachMember(ShowHideComponents, [](BaseShowHide& m) { m.SetHidden(); });
}

bool CombineShowHide::TurnsInPlace(bool show) const {
    for (const auto& m : ShowHideComponents) {
        const BaseShowHide* b = m.Get();
        if (!b) continue;
        const ShowHideState s = b->State();
        if (show ? (s == ShowHideState::Shown || s == ShowHideState::Show)
                 : (s == ShowHideState::Hidden || s == ShowHideState::Hide))
            return false;
    }
    return true;
}

void CombineShowHide::OnStop() {
    m_OnCompleted = nullptr;
    ForEachMember(ShowHideComponents, [](BaseShowHide& m) { m.Stop(); });
}

const Callback& CombineShow::MemberDone() {
    if (!_memberDone) _memberDone = BindWeak(this, [this] { Check(); });
    return _memberDone;
}

void CombineShow::OnShowHide() {
    gameObject()->SetActive(true);
    const Callback& member = MemberDone();
    // A member that ends inside its own start must not end the whole play before the rest began.
    _starting = true;
    ForEachMember(ShowComponents, [&member](BaseShow& m) { m.ShowHide(member); });
    _starting = false;
    Check();
}

void CombineShow::Check() {
    if (_starting || !IsShow()) return;
    for (const auto& m : ShowComponents)
        if (m && m->IsShow()) return;
    OnCompleted();
}

void CombineShow::OnSetHidden() {
    ForEachMember(ShowComponents, [](BaseShow& m) { m.SetHidden(); });
    gameObject()->SetActive(false);
}

void CombineShow::OnStop() {
    ForEachMember(ShowComponents, [](BaseShow& m) { m.Stop(); });
}

TF_REGISTER_COMPONENT(CombineShowHide);
TF_REGISTER_COMPONENT(CombineShow);
TF_REGISTER_COMPONENT(EmptyShowHide);
TF_REGISTER_COMPONENT(EmptyShow);

}  // namespace tf
