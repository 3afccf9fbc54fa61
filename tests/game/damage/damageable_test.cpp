/*
 * Checks how damage commands change health and raise events on three kinds of damageable: one with
 * health from a data asset, one that dies of its first real hit, and one that takes no damage but
 * can be killed directly. The fixture builds the first kind around one health asset whose numbers
 * the test supplies. An event log turns HealthChanged and Died into strings, so the order and
 * number of events can be compared as a list.
 */
#include "game/damage/damageable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Records the events of one damageable, in order.
struct EventLog {
    std::vector<std::string> seen;
    // The handlers hold the address of this log, so it must stay alive and in place for as long as
    // the damageable can raise an event.
    void Watch(Damageable* d) {
        d->HealthChanged.Add([this](Damageable*) { seen.push_back("HealthChanged"); });
        d->Died.Add([this](Damageable*) { seen.push_back("Died"); });
    }
};

class DamageableTest : public ::testing::Test {
protected:
    test::TestWorld world;
    ObjectHealthData* data = AssetDatabase::Create<ObjectHealthData>("Crate");
    // Objects made in one test share the single asset, so a second call rewrites the numbers an
    // earlier object points to. The object is inactive while it is put together, so its health
    // data is in place before it is first enabled.
    ObjectDamageable* MakeObject(float max, float start, float defence) {
        data->MaxHealth = max;
        data->StartHealth = start;
        data->Defence = defence;
        GameObject* go = GameObject::Create("Crate");
        go->SetActive(false);
        auto* d = go->AddComponent<ObjectDamageable>();
        d->_healthData = data;
        go->SetActive(true);
        return d;
    }
};

TEST_F(DamageableTest, DefenceIsAThresholdNotAReduction) {
    // With defence 5 a hit of exactly 5 does nothing, while 5.01 gets through whole and leaves
    // 4.99, not 9.99.
    struct Case {
        float damage;
        float expected;
    } cases[] = {{5, 10}, {4.99f, 10}, {5.01f, 10 - 5.01f}, {8, 2}, {0, 10}};
    for (const auto& c : cases) {
        ObjectDamageable* d = MakeObject(10, 10, 5);
        DamageCommands::DefaultDamage(d, c.damage);
        EXPECT_FLOAT_EQ(d->Health(), c.expected) << "damage " << c.damage;
    }
    // The other two commands ignore defence.
    ObjectDamageable* d = MakeObject(10, 10, 5);
    // Both hits are below the defence of 5 and still count: 10 - 1 - 2 = 7.
    DamageCommands::IgnoreDefenceDamage(d, 1);
    DamageCommands::FixedDamage(d, 2);
    EXPECT_FLOAT_EQ(d->Health(), 7);
}

TEST_F(DamageableTest, ObjectDamageableEventsAndClamping) {
    ObjectDamageable* d = MakeObject(10, 4, 0);
    EventLog log;
    log.Watch(d);
    DamageCommands::IgnoreDefenceDamage(d, 6);  // 4 → 0
    EXPECT_EQ(d->Health(), 0);
    EXPECT_FALSE(d->IsAlive());
    DamageCommands::IgnoreDefenceDamage(d, 1);  // stays 0: nothing
    EXPECT_EQ(log.seen, (std::vector<std::string>{"HealthChanged", "Died"}));
    log.seen.clear();
    d->SetHealth(3);  // healing from 0
    EXPECT_EQ(log.seen, std::vector<std::string>{"HealthChanged"});
    d->SetMaxHealth(100);
    d->SetHealth(50);  // the data asset's bound holds
    EXPECT_EQ(d->Health(), 10);
    log.seen.clear();
    d->SetHealth(0);
    d->Kill();  // at 0 still raises both
    EXPECT_EQ(log.seen, (std::vector<std::string>{"HealthChanged", "Died", "HealthChanged", "Died"}));
}

TEST_F(DamageableTest, ObjectDamageableIsResetWhenEnabledAgain) {
    ObjectDamageable* d = MakeObject(10, 8, 2);
    // 8 - 8 leaves 0. Enabling again restores the asset's start value of 8, not its maximum of 10.
    DamageCommands::IgnoreDefenceDamage(d, 8);
    d->gameObject()->SetActive(false);
    d->gameObject()->SetActive(true);
    EXPECT_EQ(d->Health(), 8);
    EXPECT_EQ(d->MaxHealth(), 10);
    EXPECT_EQ(d->Defence(), 2);
}

TEST_F(DamageableTest, OneHitDiesOfTheFirstHitThatGetsThrough) {
    struct Case {
        const char* name;
        void (*command)(Damageable*, float);
        float damage;
        bool dies;
    } cases[] = {
        {"ignore defence, 0", DamageCommands::IgnoreDefenceDamage, 0, true},
        {"default, above 0", DamageCommands::DefaultDamage, 0.01f, true},
        {"default, 0", DamageCommands::DefaultDamage, 0, false},
        {"fixed, 1", DamageCommands::FixedDamage, 1, true},
    };
    for (const auto& c : cases) {
        auto* d = GameObject::Create("Bubble")->AddComponent<OneHitDamageable>();
        EventLog log;
        log.Watch(d);
        // IsAlive is false even before the first hit, so for this kind only the events tell a
        // death.
        EXPECT_FALSE(d->IsAlive()) << "its health reads 0";
        c.command(d, c.damage);
        c.command(d, c.damage);  // a second kill does nothing
        EXPECT_EQ(log.seen, c.dies ? (std::vector<std::string>{"HealthChanged", "Died"}) : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(DamageableTest, ImmortalIsOnlyEverKilledOnce) {
    auto* d = GameObject::Create("Rock")->AddComponent<ImmortalDamageable>();
    EventLog log;
    log.Watch(d);
    DamageCommands::DefaultDamage(d, 1e30f);
    DamageCommands::IgnoreDefenceDamage(d, 1e30f);
    EXPECT_TRUE(d->IsAlive());
    EXPECT_TRUE(log.seen.empty());
    d->Kill();
    // Unlike health, the spent kill is not restored by switching the object off and on.
    d->gameObject()->SetActive(false);
    d->gameObject()->SetActive(true);
    d->Kill();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"HealthChanged", "Died"}));
}

}  // namespace
}  // namespace tf
