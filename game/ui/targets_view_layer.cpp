/*
 * Counts the targets still to do by kind and keeps one view per kind up to date. Start groups the
 * level's targets by type, listens to each and then creates the views. From there
 * OnTargetCompleted changes a count and Refresh passes it to the view. The subscribed targets are
 * remembered so that OnDestroy can detach from them.
 */
#include "game/ui/targets_view_layer.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(TargetsViewLayer);

// The pointer leads into _kinds and holds only until the list grows.
TargetsViewLayer::Kind* TargetsViewLayer::Find(const TargetData* type) {
    for (Kind& k : _kinds)
        if (k.type == type) return &k;
    return nullptr;
}

// An unknown kind gives 0, the same as a finished one.
int TargetsViewLayer::Remaining(const TargetData* kind) const {
    for (const Kind& k : _kinds)
        if (k.type == kind) return k.remaining;
    return 0;
}

TargetInfoView* TargetsViewLayer::ViewOf(const TargetData* kind) const {
    for (const Kind& k : _kinds)
        if (k.type == kind) return k.view.Get();
    return nullptr;
}

void TargetsViewLayer::Start() {
    if (LevelData) {
        for (const Ref<LevelTarget>& ref : LevelData->Targets()) {
            LevelTarget* target = ref.Get();
            if (!target) continue;
            Kind* kind = Find(target->TargetType);
            if (!kind) {
                _kinds.push_back({target->TargetType, 0, {}});
                // Taken after the push, which may have moved the elements.
                kind = &_kinds.back();
            }
            kind->remaining += 1;
            target->Completed.Add(this, &TargetsViewLayer::OnTargetCompleted);
            _targets.emplace_back(target);
        }
    }
    Transform* parent = TargetInfoParent ? TargetInfoParent.Get() : transform();
    // Views come after the counting, so the first Refresh already has the full number: three
    // targets of a kind start with three dots. A kind whose view cannot be made is still counted.
    for (Kind& kind : _kinds) {
        GameObject* go = TargetInfoTemplate ? Instantiate(TargetInfoTemplate, parent) : nullptr;
        TargetInfoView* view = go ? go->GetComponent<TargetInfoView>() : nullptr;
        if (!view) continue;
        go->SetActive(true);
        view->SetIcon(kind.type ? kind.type->IconPrefab : nullptr);
        kind.view = view;
        Refresh(kind);
    }
}

void TargetsViewLayer::OnDestroy() {
    for (const Ref<LevelTarget>& t : _targets)
        if (LevelTarget* target = t.Get()) target->Completed.Remove(this, &TargetsViewLayer::OnTargetCompleted);
}

void TargetsViewLayer::OnTargetCompleted(LevelTarget* target, bool completed) {
    Kind* kind = target ? Find(target->TargetType) : nullptr;
    if (!kind) return;
    // A target can also become undone: a count of 2 drops to 1 on completion and returns to 2 when
    // it is reported as not completed.
    kind->remaining += completed ? -1 : 1;
    Refresh(*kind);
}

void TargetsViewLayer::Refresh(Kind& kind) {
    TargetInfoView* view = kind.view.Get();
    if (!view) return;
    view->SetCount(kind.remaining);
    // Set on each refresh in both directions, so the icon goes off again when a finished kind gets
    // a target back.
    if (Switch* icon = view->TargetIcon.Get()) icon->SetState(kind.remaining <= 0);
}

}  // namespace tf
