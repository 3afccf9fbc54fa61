#include "game/effects/showhide/combine_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

void CombineShowHide::Begin(Callback onCompleted, ShowHideState check, bool show) {
    m_OnCompleted = std::move(onCompleted);
    m_CheckState = check;
    Callback member = BindWeak(this, [this] { Check(); });
    // The list is copied: a member's completion may change the designer list.
    const std::vector<Ref<BaseShowHide>> members = ShowHideComponents;
    for (const auto& m : members) {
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

void CombineShowHide::OnSetShown() {
    for (const auto& m : std::vector<Ref<BaseShowHide>>(ShowHideComponents))
        if (m) m->SetShown();
}

void CombineShowHide::OnSetHidden() {
    for (const auto& m : std::vector<Ref<BaseShowHide>>(ShowHideComponents))
        if (m) m->SetHidden();
}

void CombineShowHide::OnStop() {
    m_OnCompleted = nullptr;
    for (const auto& m : std::vector<Ref<BaseShowHide>>(ShowHideComponents))
        if (m) m->Stop();
}

void CombineShow::OnShowHide() {
    gameObject()->SetActive(true);
    Callback member = BindWeak(this, [this] { Check(); });
    // A member that ends inside its own start must not end the whole play before the rest began.
    _starting = true;
    for (const auto& m : std::vector<Ref<BaseShow>>(ShowComponents))
        if (m) m->ShowHide(member);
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
    for (const auto& m : std::vector<Ref<BaseShow>>(ShowComponents))
        if (m) m->SetHidden();
    gameObject()->SetActive(false);
}

void CombineShow::OnStop() {
    for (const auto& m : std::vector<Ref<BaseShow>>(ShowComponents))
        if (m) m->Stop();
}

TF_REGISTER_COMPONENT(CombineShowHide);
TF_REGISTER_COMPONENT(CombineShow);
TF_REGISTER_COMPONENT(EmptyShowHide);
TF_REGISTER_COMPONENT(EmptyShow);

}  // namespace tf
