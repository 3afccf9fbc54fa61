/*
 * Covers the craft's hull from its stored value to its gauge, and the cargo inventory. The Hull
 * tests drive a LanderHealth whose current health lives in a shared FloatVariable, and compare the
 * order of the events it raises. The HullSlider tests set ratios and step frames to see the flash
 * come and go and the fill change colour. The last test checks what a reset does to the
 * inventory's item and to the variable holding its volume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/float_variable.h"
#include "game/lander/inventory.h"
#include "game/lander/lander_health.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Supplies a health data asset, a shared value and a log of raised events. The world is declared
// first because members are built in that order, so it exists before the assets are created.
class Hull : public ::testing::Test {
protected:
    test::TestWorld world;
    ObjectHealthData* data = AssetDatabase::Create<ObjectHealthData>("Hull");
    FloatVariable* value = AssetDatabase::Create<FloatVariable>("HullValue");
    std::vector<std::string> seen;

    // Activation fills the shared value from the data, so both assets must be assigned while the
    // object is still inactive. The listeners are added afterwards, so the log holds only what
    // happens once the hull is set up. The data asset belongs to the fixture: a second call in one
    // test would overwrite the first hull's figures.
    LanderHealth* Make(float max, float start, float defence) {
        data->MaxHealth = max;
        data->StartHealth = start;
        data->Defence = defence;
        GameObject* go = GameObject::Create("Craft");
        go->SetActive(false);
        auto* h = go->AddComponent<LanderHealth>();
        h->_healthData = data;
        h->_health = value;
        go->SetActive(true);
        h->HealthChanged.Add([this](Damageable*) { seen.push_back("HealthChanged"); });
        h->Died.Add([this](Damageable*) { seen.push_back("Died"); });
        return h;
    }
};

TEST_F(Hull, EnablingResetsTheSharedValueFromTheHealthData) {
    // Leftovers that differ from the data, so the 80 and 100 below can only come from the reset.
    value->MaxValue = 5;
    value->SetValue(1);
    LanderHealth* h = Make(100, 80, 3);
    EXPECT_EQ(h->Health(), 80);
    EXPECT_EQ(h->MaxHealth(), 100);
    EXPECT_EQ(h->Defence(), 3);
    EXPECT_EQ(value->MinValue, 0);
    EXPECT_TRUE(seen.empty()) << "the reset is not reported to the hull's own listeners";
}

TEST_F(Hull, KillRaisesHealthChangedThenDiedOnceAndNothingAtZero) {
    LanderHealth* h = Make(100, 100, 0);
    h->Kill();
    EXPECT_EQ(seen, (std::vector<std::string>{"HealthChanged", "Died"}));
    EXPECT_FALSE(h->IsAlive());
    seen.clear();
    // At zero health neither another kill nor damage that skips defence may raise an event, or
    // listeners would handle the same death twice.
    h->Kill();
    DamageCommands::IgnoreDefenceDamage(h, 10);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Hull, DamageAndRepairEvents) {
    LanderHealth* h = Make(100, 50, 5);
    DamageCommands::DefaultDamage(h, 5);  // swallowed by defence
    EXPECT_TRUE(seen.empty());
    // Defence is a threshold and is not subtracted: a hit of 5 against 5 does nothing, while a hit
    // of 20 takes all 20, from 50 to 30 and not to 35.
    DamageCommands::DefaultDamage(h, 20);
    EXPECT_EQ(h->Health(), 30);
    EXPECT_EQ(seen, std::vector<std::string>{"HealthChanged"});
    seen.clear();
    h->SetHealth(500);  // a repair to the top: clamped, no death
    EXPECT_EQ(h->Health(), 100);
    EXPECT_EQ(seen, std::vector<std::string>{"HealthChanged"});
    seen.clear();
    // More than the 100 left, yet it raises one change followed by one death, the same order as
    // Kill.
    DamageCommands::IgnoreDefenceDamage(h, 250);
    EXPECT_EQ(seen, (std::vector<std::string>{"HealthChanged", "Died"}));
}

TEST_F(Hull, DisabledHullNoLongerListens) {
    LanderHealth* h = Make(100, 100, 0);
    h->SetEnabled(false);
    // Written straight to the shared variable, past the hull's own methods. Zero is the value that
    // would bring a death event if the hull were still subscribed.
    value->SetValue(0);
    EXPECT_TRUE(seen.empty());
}

TEST(HullSliderTest, FlashesOnlyOnALoss) {
    test::TestWorld world;
    GameObject* go = GameObject::Create("Gauge");
    go->SetActive(false);
    RectTransform* frame = RectTransform::Ensure(go);
    frame->SetSizeDelta({200, 40});
    auto* left = GameObject::Create("Left", go->transform())->AddComponent<Slider>();
    auto* right = GameObject::Create("Right", go->transform())->AddComponent<Slider>();
    auto* fill = GameObject::Create("Fill", go->transform())->AddComponent<Image>();
    auto* s = go->AddComponent<HullSlider>();
    s->LeftSlider = left;
    s->RightSlider = right;
    s->Fills = {fill};
    s->Rect = frame;
    s->SliderColor = Gradient({{Color::White(), 0}, {Color(1, 0, 0, 1), 1}}, {{1, 0}, {1, 1}});
    // Added to the frame's size at full flash, so the width goes from 200 towards 240, and a width
    // over 220 means the flash is past half strength.
    s->DeltaSize = {40, 20};
    s->FrontDuration = 0.1f;
    s->BackDuration = 0.2f;
    go->SetActive(true);
    s->Initialize(0.8f);
    EXPECT_FLOAT_EQ(left->value(), 0.8f);
    world.Frames(2);
    EXPECT_EQ(s->FlashStrength(), 0) << "initializing never flashes";
    s->SetValue(0.9f);  // a rise
    world.Frames(2);
    EXPECT_EQ(s->FlashStrength(), 0);
    EXPECT_FLOAT_EQ(left->value(), 0.9f);
    EXPECT_FLOAT_EQ(right->value(), 0.9f);
    s->SetValue(0.8f);  // a loss
    // 0.06 s into a rise of 0.1 s: an even rise would stand at 0.6, with a width of 224. The whole
    // flash takes 0.1 + 0.2 = 0.3 s, so the 30 frames (0.6 s) further down outlast it.
    world.Frames(3);
    EXPECT_GT(s->FlashStrength(), 0.5f);
    EXPECT_GT(frame->sizeDelta().x, 220);
    EXPECT_GT(fill->color.r, s->HealthyColor.r + 0.3f) << "towards the flash colour";
    world.Frames(30);  // up and back down again
    EXPECT_EQ(s->FlashStrength(), 0);
    EXPECT_FLOAT_EQ(frame->sizeDelta().x, 200);
    EXPECT_EQ(fill->color, s->HealthyColor) << "back to the hull's own colour";
    EXPECT_FLOAT_EQ(right->value(), 0.8f);
}

TEST(HullSliderTest, FillColourFollowsTheHull) {
    test::TestWorld world;
    GameObject* go = GameObject::Create("Gauge");
    auto* fill = GameObject::Create("Fill", go->transform())->AddComponent<Image>();
    auto* s = go->AddComponent<HullSlider>();
    s->Fills = {fill};
    struct Case {
        float ratio;
        // A pointer to the member, so each case compares with whatever colour the slider itself
        // holds and no colour values are repeated here.
        Color HullSlider::*colour;
        const char* name;
    };
    // The limits belong to the better band: exactly 0.5 is still healthy and exactly 0.25 still
    // worn.
    const Case cases[] = {
        {1.0f, &HullSlider::HealthyColor, "full"},       {0.5f, &HullSlider::HealthyColor, "half"},
        {0.49f, &HullSlider::WornColor, "under half"},   {0.25f, &HullSlider::WornColor, "a quarter"},
        {0.24f, &HullSlider::CriticalColor, "under a quarter"}, {0.0f, &HullSlider::CriticalColor, "empty"},
    };
    s->Initialize(1.0f);
    EXPECT_EQ(fill->color, s->HealthyColor);
    for (const Case& c : cases) {
        s->SetValue(c.ratio);
        // From the second case on, each step is a loss and flashes, which tints the fill; the
        // plain colour can only be compared once that has faded.
        world.Frames(40);  // past any flash
        EXPECT_EQ(fill->color, s->*c.colour) << c.name;
        EXPECT_EQ(s->FillColor(), s->*c.colour) << c.name;
    }
    // a repair back over half turns the bar green again without a flash
    s->SetValue(0.9f);
    // Checked without running a frame, so SetValue itself must apply the new colour.
    EXPECT_EQ(fill->color, s->HealthyColor);
    // If two of these colours were equal, the table above could not tell a wrong band from the
    // right one.
    EXPECT_NE(s->HealthyColor, s->WornColor);
    EXPECT_NE(s->WornColor, s->CriticalColor);
}

TEST(InventoryTest, ResetEmptiesTheSlotAndTheTank) {
    test::TestWorld world;
    auto* inv = AssetDatabase::Create<InventoryData>("Cargo");
    auto* tank = AssetDatabase::Create<FloatVariable>("Tank");
    // A minimum other than 0 shows that Reset goes back to the variable's MinValue and not to
    // plain zero.
    tank->MinValue = 0.1f;
    tank->MaxValue = 1;
    tank->SetValue(0.7f);
    inv->SetVolume(tank);
    auto* foam = AssetDatabase::Create<ItemData>("Foam");
    std::vector<ItemData*> changes;
    inv->ItemChanged.Add([&changes](ItemData* i) { changes.push_back(i); });
    inv->SetItemData(foam);
    inv->SetItemData(foam);  // the same again is still raised
    inv->Reset();
    // Reset reports the emptied slot as a change to nullptr, so listeners must accept a null item.
    EXPECT_EQ(changes, (std::vector<ItemData*>{foam, foam, nullptr}));
    EXPECT_EQ(inv->GetItemData(), nullptr);
    EXPECT_FLOAT_EQ(tank->Value(), 0.1f);
}

}  // namespace
}  // namespace tf
