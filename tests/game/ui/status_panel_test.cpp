/*
 * Drives a StatusPanel with real StatusManagers and checks which views and messages it shows.
 * PanelWorld gives the panel and the managers one shared observer, through which an activated
 * manager reaches the panel. The statuses read their strength from the data asset that made them,
 * so a test moves the bar by writing to the asset. Each test adds or stops statuses, runs frames
 * until the effects have played, then looks at the panel and at the pools that take the views
 * back.
 */
#include "game/ui/status_panel.h"

#include <gtest/gtest.h>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/status/status.h"
#include "game/ui/localized_text.h"
#include "tests/support/test_world.h"

namespace tf::test {
namespace {

// Reads its strength through a pointer into the LevelData that created it and does not own it, so
// the data must outlive the status. The hooks are empty: nothing but the test changes the
// strength.
class LevelStatus : public BaseStatus {
public:
    explicit LevelStatus(float* strength) : BaseStatus(0), _strength(strength) {}
    float Strength() const override { return *_strength; }

protected:
    void OnStart() override {}
    void OnStop() override {}
    void OnDestroy() override {}
    void IncrementStrategy(float) override {}
    void DecrementStrategy(float) override {}

private:
    float* _strength;
};

class LevelData : public StatusData {
public:
    float strength = 0;
    // All statuses made from one asset share its strength field, so a write shows in each of them
    // at once.
    bool CreateStatus(GameObject*, std::unique_ptr<BaseStatus>& status) override {
        status = std::make_unique<LevelStatus>(&strength);
        return true;
    }
};

// The text ids are derived from the name: "cold" gives "status.cold.name" and
// "status.cold.description".
LevelData* MakeData(const char* name, const char* icon) {
    auto* d = AssetDatabase::Create<LevelData>(name);
    d->Icon = icon;
    d->NameTextId = std::string("status.") + name + ".name";
    d->DescriptionTextId = std::string("status.") + name + ".description";
    return d;
}

struct PanelWorld {
    // Must stay the first member: members are initialised in declaration order, and the ones below
    // already create and load assets. It is also destroyed last.
    TestWorld world;
    StatusManagerObserver* observer = AssetDatabase::Create<StatusManagerObserver>("Observer");
    LevelData* cold = MakeData("cold", "templates/status/shapes/Snowflake.json");
    LevelData* heat = MakeData("heat", "templates/status/shapes/IceSpike.json");
    const Template* viewTemplate = AssetDatabase::LoadTemplate("templates/ui/StatusView");
    const Template* messageTemplate = AssetDatabase::LoadTemplate("templates/ui/StatusMessage");
    StatusPanel* panel = nullptr;

    // The object is inactive while the component is added, so the observer is in place before
    // activation publishes the manager. MakePanel does the same for the panel's references.
    StatusManager* Craft(const char* name) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        auto* m = go->AddComponent<StatusManager>();
        m->StatusManagerObserver = observer;
        go->SetActive(true);
        return m;
    }
    void MakePanel() {
        GameObject* go = GameObject::Create("Panel");
        go->SetActive(false);
        panel = go->AddComponent<StatusPanel>();
        panel->StatusObserver = observer;
        panel->StatusViewTemplate = viewTemplate;
        panel->StatusMessageTemplate = messageTemplate;
        panel->StatusGroup = GameObject::Create("Group")->transform();
        panel->StatusMessageRoot = GameObject::Create("Messages")->transform();
        go->SetActive(true);
    }
    // Counts by activeSelf, so a message that has played and been switched off does not count even
    // while it is still a child.
    size_t ActiveMessages() const {
        size_t n = 0;
        for (int i = 0; i < panel->StatusMessageRoot->childCount(); ++i)
            n += panel->StatusMessageRoot->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    PrefabPool* Pool(const Template* t) const { return PrefabPoolManager::Instance()->GetPool(t); }
};

TEST(StatusPanelViews, AViewPerStatusWithIconNameAndStrengthAndOneMessageEach) {
    PanelWorld w;
    ASSERT_NE(w.viewTemplate, nullptr);
    ASSERT_NE(w.messageTemplate, nullptr);
    // The craft comes before the panel here, so the panel has to pick up a manager that is already
    // published; the next two tests use the opposite order.
    StatusManager* craft = w.Craft("Craft");
    w.MakePanel();
    EXPECT_EQ(w.panel->Watched(), craft) << "the manager the observer already had";
    craft->AddStatus(w.cold);
    ASSERT_NE(w.panel->ViewOf(w.cold), nullptr);
    StatusInfoView* view = w.panel->ViewOf(w.cold);
    EXPECT_EQ(view->StatusIcon->sprite, w.cold->Icon);
    EXPECT_EQ(view->StatusName->TextId(), w.cold->NameTextId);
    EXPECT_EQ(view->transform()->parent(), w.panel->StatusGroup.Get());
    EXPECT_EQ(w.ActiveMessages(), 1u) << "one message pops up";
    auto* text = w.panel->StatusMessageRoot->GetChild(0)->gameObject()->GetComponentInChildren<LocalizedText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextId(), w.cold->DescriptionTextId);
    w.cold->strength = 0.4f;
    w.world.Frames(20);  // 0.4 s
    EXPECT_FLOAT_EQ(view->Strength(), 0.4f) << "the bar follows the status";
    EXPECT_EQ(view->Effect->State(), ShowHideState::Shown);
    w.world.Frames(200);  // the message has played
    EXPECT_EQ(w.ActiveMessages(), 0u) << "and goes back to its pool once played";
    EXPECT_EQ(w.Pool(w.messageTemplate)->FreeCount(), 1u);
    craft->AddStatus(w.cold);  // already there: no new message, no new view
    w.world.Frame();
    EXPECT_EQ(w.ActiveMessages(), 0u);
    EXPECT_EQ(w.panel->ViewCount(), 1u);
}

TEST(StatusPanelViews, RemovingOneHidesOnlyItsIcon) {
    PanelWorld w;
    w.MakePanel();
    StatusManager* craft = w.Craft("Craft");
    BaseStatus* cold = craft->AddStatus(w.cold);
    craft->AddStatus(w.heat);
    // Kept in locals because ViewOf returns null right after the stop, while the view object is
    // still playing its hide effect.
    StatusInfoView* coldView = w.panel->ViewOf(w.cold);
    StatusInfoView* heatView = w.panel->ViewOf(w.heat);
    ASSERT_TRUE(coldView && heatView);
    EXPECT_NE(coldView, heatView);
    w.world.Frames(30);
    cold->Stop();
    w.world.Frame();
    EXPECT_EQ(w.panel->ViewOf(w.cold), nullptr) << "forgotten at once";
    EXPECT_EQ(coldView->Effect->State(), ShowHideState::Hide) << "hiding";
    EXPECT_EQ(heatView->Effect->State(), ShowHideState::Shown) << "the other stays";
    w.world.Frames(40);
    EXPECT_FALSE(coldView->gameObject()->activeSelf()) << "hidden and back in its pool";
    EXPECT_EQ(heatView->Effect->State(), ShowHideState::Shown);
    craft->GetStatus(w.heat, false)->Stop();
    w.world.Frames(40);
    EXPECT_FALSE(heatView->gameObject()->activeSelf());
    EXPECT_EQ(w.Pool(w.viewTemplate)->FreeCount(), 2u);
}

TEST(StatusPanelViews, AReplacedCraftIsFollowed) {
    PanelWorld w;
    w.MakePanel();
    StatusManager* first = w.Craft("First");
    first->AddStatus(w.cold);
    StatusInfoView* old = w.panel->ViewOf(w.cold);
    ASSERT_NE(old, nullptr);
    StatusManager* second = w.Craft("Second");  // enabling publishes it
    second->AddStatus(w.heat);
    second->AddStatus(w.cold);
    w.world.Frame();
    EXPECT_EQ(w.panel->Watched(), second);
    // The first craft's view would make this 3 if it had not been handed back when the second
    // craft took over.
    size_t shown = 0;
    for (int i = 0; i < w.panel->StatusGroup->childCount(); ++i)
        shown += w.panel->StatusGroup->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2u) << "the old craft's view was handed back, the new craft's two shown";
    EXPECT_EQ(w.panel->ViewCount(), 2u);
    // Both crafts carry the same cold data, so a panel still listening to the first would drop the
    // second's view and count 1.
    first->GetStatus(w.cold, false)->Stop();
    w.world.Frame();
    EXPECT_EQ(w.panel->ViewCount(), 2u) << "the old craft is no longer heard";
    // The watched manager going away leaves no view behind.
    second->SetEnabled(false);
    EXPECT_EQ(w.panel->Watched(), nullptr);
    EXPECT_EQ(w.panel->ViewCount(), 0u);
}

TEST(StatusPanelViews, MissingTemplatesWarnAndShowNothing) {
    PanelWorld w;
    // The warning comes when the object is activated, so the capture has to exist before that.
    LogCapture log;
    GameObject* go = GameObject::Create("Bare");
    go->SetActive(false);
    auto* panel = go->AddComponent<StatusPanel>();
    panel->StatusObserver = w.observer;
    go->SetActive(true);
    EXPECT_TRUE(log.ContainsSubstring("StatusViewTemplate is missing"));
    StatusManager* craft = w.Craft("Craft");
    craft->AddStatus(w.cold);
    w.world.Frame();
    EXPECT_EQ(panel->ViewCount(), 0u);
}

}  // namespace
}  // namespace tf::test
