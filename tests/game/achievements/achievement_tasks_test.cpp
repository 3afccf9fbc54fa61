// The task kinds against the level they watch: landings at angles, uninterrupted turns, stars over
// planet groups and the flight statistic.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/physics/rigidbody2d.h"
#include "game/achievements/achievement_tasks.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "tests/game/achievements/achievement_world.h"
#include "tests/support/event_access.h"

namespace tf {
namespace {

// The tests drive achievement tasks by hand: they fill in a task's targets and data, call Init and
// then Start, raise the events it listens to and ask the manager what is completed. Events serve
// mostly as a signal to look: angles are read from the transforms, and stars and statistics from
// PlayerData, so these must be set before the event is raised. Completions outlast a task in
// Preferences, so loops that reuse an id wipe them each round. The rotation tests add a fixture
// layer that holds a body at one angle after another while physics runs.
Quat AroundZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }

class AchievementTaskTest : public test::AchievementWorld {
protected:
    // The base fixture's world is a member and so already exists here. A failed assertion in SetUp
    // keeps the test body from running without a manager.
    void SetUp() override {
        play = AssetDatabase::Create<LevelPlayData>("TestPlayData");
        ASSERT_NE(AchievementsManager::Instance(), nullptr);
    }
    // Gives null if the template does not load or has no Lander on its root object. Each call
    // makes another craft, unrotated, since Quat takes w first.
    Lander* Spawn() {
        const Template* t = AssetDatabase::LoadTemplate("templates/lander/Lander");
        GameObject* go = t ? Instantiate(t, Vec3(0, 50, 0), Quat(1, 0, 0, 0)) : nullptr;
        return go ? go->GetComponent<Lander>() : nullptr;
    }
    // Tests raise Landed on this platform themselves; nothing has to touch down on it.
    FinishPlatform* Platform(float degrees) {
        GameObject* go = GameObject::Create("Finish");
        go->transform()->SetRotation(AroundZ(degrees));
        return go->AddComponent<FinishPlatform>();
    }
    template <class T>
    T* Task() {
        return AssetDatabase::Create<T>();
    }
    // Tasks learn of the lander, the finish platform and changed statistics through this object,
    // so a test swaps the craft or platform here and not on the task.
    LevelPlayData* play = nullptr;
};

TEST_F(AchievementTaskTest, LandingAngleIsSeenInThePlatformsFrame) {
    struct Case {
        float platform, lander, angle;
    };
    Lander* lander = Spawn();
    ASSERT_NE(lander, nullptr);
    // The angle is unsigned and lies within 0 to 180: a lander at -92 gives 92. The platform's own
    // turn is taken off, so 120 on a platform at 30 gives 90, and 190 on one at 10 gives 180.
    for (const Case c : {Case{0, 0, 0}, Case{0, 92, 92}, Case{0, -92, 92}, Case{0, 180, 180}, Case{30, 120, 90},
                         Case{-20, -20, 0}, Case{10, 190, 180}}) {
        FinishPlatform* p = Platform(c.platform);
        lander->transform()->SetRotation(AroundZ(c.lander));
        EXPECT_NEAR(LandingAchievement::LandingAngle(*p, *lander), c.angle, 0.01) << c.platform << " " << c.lander;
    }
}

TEST_F(AchievementTaskTest, LandingReachesTheCurrentTargetWithinTheMargin) {
    struct Case {
        float angle;
        bool side;  // target 1: 90 (or 270 written as 90)
    };
    // 85 is 5 degrees off the target and still counts, while 96 is 6 off and does not. 180 matches
    // the roof exactly, yet completes neither achievement because the side is still the current
    // target.
    for (const Case c : {Case{92, true}, Case{85, true}, Case{96, false}, Case{0, false}, Case{180, false}}) {
        // Without the wipe, t_side from the first case would still read as completed when 96 is
        // tried.
        Preferences::DeleteAll();
        AchievementData* side = MakeAchievement("t_side");
        AchievementData* roof = MakeAchievement("t_roof");
        auto* task = Task<LandingAchievement>();
        task->PlayData = play;
        task->AchievementTargets = {{side, {90}}, {roof, {180}}};
        Lander* lander = Spawn();
        FinishPlatform* platform = Platform(0);
        play->SetLander(lander);
        play->SetFinishPlace(platform);
        task->Init();
        task->Start();
        lander->transform()->SetRotation(AroundZ(c.angle));
        test::RaiseAsOwner(platform->Landed, lander);
        EXPECT_EQ(AchievementsManager::IsCompleted("t_side"), c.side) << c.angle;
        // Only the current target counts: the roof waits for the side.
        EXPECT_FALSE(AchievementsManager::IsCompleted("t_roof")) << c.angle;
        // The rounds share one play object, so a task left running would still follow the next
        // round's lander and platform.
        task->Stop();
    }
}

TEST_F(AchievementTaskTest, LandingTargetsInOrderThenTheTaskStops) {
    AchievementData* side = MakeAchievement("t_side");
    AchievementData* roof = MakeAchievement("t_roof");
    auto* task = Task<LandingAchievement>();
    task->PlayData = play;
    // One angle of a list is enough: landing at 88 completes t_side through 90, with no landing at
    // 270. That makes the roof current, and 178 is close enough to 180.
    task->AchievementTargets = {{side, {90, 270}}, {roof, {180}}};
    bool active = false;
    // Added before Init and Start so that the first change of state is heard too.
    task->StateChanged.Add([&](AchievementTask*, bool a) { active = a; });
    Lander* lander = Spawn();
    play->SetLander(lander);
    task->Init();
    task->Start();
    // The platform arrives with the level.
    FinishPlatform* platform = Platform(0);
    play->SetFinishPlace(platform);
    lander->transform()->SetRotation(AroundZ(88));
    test::RaiseAsOwner(platform->Landed, lander);
    lander->transform()->SetRotation(AroundZ(178));
    test::RaiseAsOwner(platform->Landed, lander);
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_side"));
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_roof"));
    EXPECT_FALSE(active);
    // A later run starts with everything done and stops at once.
    task->Init();
    task->Start();
    EXPECT_FALSE(active);
}

TEST_F(AchievementTaskTest, AWreckOrAStrangersCraftIsNoLanding) {
    AchievementData* side = MakeAchievement("t_side");
    auto* task = Task<LandingAchievement>();
    task->PlayData = play;
    task->AchievementTargets = {{side, {90}}};
    Lander* lander = Spawn();
    // Both craft come from the same template, so only the lander set on play tells them apart.
    Lander* stranger = Spawn();
    FinishPlatform* platform = Platform(0);
    play->SetLander(lander);
    play->SetFinishPlace(platform);
    task->Init();
    task->Start();
    stranger->transform()->SetRotation(AroundZ(90));
    test::RaiseAsOwner(platform->Landed, stranger);
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_side"));
    // The angle is right in both halves of the test, so a refusal can only be due to whose craft
    // it is or to its being wrecked.
    lander->transform()->SetRotation(AroundZ(90));
    lander->Health->Kill();
    test::RaiseAsOwner(platform->Landed, lander);
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_side"));
}

TEST_F(AchievementTaskTest, ACompletedAchievementRaisesNoSecondToast) {
    // Listening starts with the first call, so this must come before the Unlock below. The
    // reference stays valid and fills as announcements arrive.
    auto& heard = Announcements();
    AchievementData* side = MakeAchievement("t_side");
    auto* task = Task<LandingAchievement>();
    task->PlayData = play;
    task->AchievementTargets = {{side, {90}}};
    Lander* lander = Spawn();
    FinishPlatform* platform = Platform(0);
    play->SetLander(lander);
    play->SetFinishPlace(platform);
    task->Init();
    task->Start();
    // Completed meanwhile (a sync, another task): the landing must not announce it again.
    AchievementsManager::Unlock("t_side");
    lander->transform()->SetRotation(AroundZ(90));
    test::RaiseAsOwner(platform->Landed, lander);
    // Comparing the whole list checks both that the unlock was announced and that the landing
    // added nothing.
    EXPECT_EQ(heard, std::vector<std::string>{"t_side"});
}

// ---- rotation ----

class RotationTaskTest : public AchievementTaskTest {
protected:
    // The body is put at 0 before the task sees it, so a following TurnTo(0, ...) goes on from a
    // known angle. The lander is handed over after Start, which makes the task take up its watch
    // from play's change of lander.
    void Begin(std::vector<RotationAchievementTarget> targets) {
        task = Task<RotationAchievement>();
        task->PlayData = play;
        task->AchievementTargets = std::move(targets);
        lander = Spawn();
        ASSERT_NE(lander, nullptr);
        body = lander->GetComponent<Rigidbody2D>();
        ASSERT_NE(body, nullptr);
        body->SetRotation(0);
        task->Init();
        task->Start();
        play->SetLander(lander);
        ASSERT_TRUE(task->Watching());
    }
    // One physics step per angle, the body held there.
    void TurnTo(float from, float to, float step) {
        // Rounding keeps a quotient just under a whole number from losing a step; 0 to 361 by 0.5
        // gives 722. The first angle set is one step past from, so from should be where the body
        // already stands, or the task sees a jump. Equal ends give no steps.
        const int n = static_cast<int>(std::round(std::fabs(to - from) / step));
        for (int i = 1; i <= n; ++i) {
            body->SetRotation(from + (to > from ? step : -step) * static_cast<float>(i));
            // Speed left over from earlier would turn the body further during the step.
            body->SetAngularVelocity(0);
            Frames(1);
        }
    }
    RotationAchievement* task = nullptr;
    Lander* lander = nullptr;
    Rigidbody2D* body = nullptr;
};

TEST_F(RotationTaskTest, OneUninterruptedTurnEitherWay) {
    for (const float sense : {1.0f, -1.0f}) {
        Preferences::DeleteAll();
        Begin({{MakeAchievement("t_360"), 360}});
        // Stops 10 degrees short to show that nothing completes early; the next call goes on from
        // the same angle and passes 360.
        TurnTo(0, sense * 350, 10);
        EXPECT_FALSE(AchievementsManager::IsCompleted("t_360")) << sense;
        TurnTo(sense * 350, sense * 370, 10);
        EXPECT_TRUE(AchievementsManager::IsCompleted("t_360")) << sense;
        task->Stop();
    }
}

TEST_F(RotationTaskTest, TurningBackStartsTheCountAgain) {
    Begin({{MakeAchievement("t_360"), 360}});
    // Reversing at 300 begins a new count, and the way back to -50 makes 350, still 10 short.
    // Adding both ways together would give 650 and complete it wrongly.
    TurnTo(0, 300, 10);
    TurnTo(300, -50, 10);  // 350 the other way
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_360"));
    TurnTo(-50, -420, 10);  // 370 uninterrupted
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_360"));
}

TEST_F(RotationTaskTest, JitterIsIgnoredButSlowTurnsAddUp) {
    Begin({{MakeAchievement("t_360"), 360}});
    for (int i = 0; i < 400; ++i) {
        body->SetRotation(i % 2 ? 0.5f : 0.0f);
        Frames(1);
    }
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_360"));
    // The loop above ends with the body at 0.5, which is also the first angle set here, so the
    // turn itself covers 360.5. Its steps are no larger than the jitter, so small steps cannot
    // simply be dropped by size.
    TurnTo(0, 361, 0.5f);
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_360"));
}

TEST_F(RotationTaskTest, EachTargetIsJudgedByItsOwnAngle) {
    Begin({{MakeAchievement("t_360"), 360}, {MakeAchievement("t_720"), 720}});
    TurnTo(0, 1000, 10);  // 360, then 640 towards the next target
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_360"));
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_720"));
    // Counting for the second target began at 360, so it is due at 1080, which this turn passes.
    // Counted from 0 it would have completed at 720, during the first turn.
    TurnTo(1000, 1090, 10);
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_720"));
    EXPECT_FALSE(task->Watching());
}

TEST_F(RotationTaskTest, DeathEndsTheWatchAndANewLanderStartsIt) {
    Begin({{MakeAchievement("t_360"), 360}});
    // Only the event is raised; the body can still be turned, so the 400 degrees below show that
    // the task has stopped looking.
    test::RaiseAsOwner(lander->Death);
    EXPECT_FALSE(task->Watching());
    TurnTo(0, 400, 10);
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_360"));
    Lander* next = Spawn();
    // A new lander on play is enough to resume watching, without another Init or Start.
    play->SetLander(next);
    EXPECT_TRUE(task->Watching());
}

// ---- stars and statistic ----

TEST_F(AchievementTaskTest, PlanetStarsOverAGroup) {
    auto* data = AssetDatabase::Load<GameData>("data/GameData");
    ASSERT_NE(data, nullptr);
    // These add up to 3 + 2 + 3 + 3 + 1 = 12 stars, exactly the first target and one short of the
    // second.
    PlayerData::AddLevelResult("moon", "moon_1", 3);
    PlayerData::AddLevelResult("moon", "moon_2", 2);
    PlayerData::AddLevelResult("mars", "mars_1", 3);
    PlayerData::AddLevelResult("mars", "mars_2", 3);
    PlayerData::AddLevelResult("mars", "mars_3", 1);
    auto* task = Task<PlanetStarsAchievement>();
    task->GameDataAsset = data;
    task->PlanetGroupIds = "moon,mars";
    task->AchievementTargets = {{MakeAchievement("t_12"), 12}, {MakeAchievement("t_13"), 13}};
    bool active = false;
    task->StateChanged.Add([&](AchievementTask*, bool a) { active = a; });
    task->Init();
    task->Start();
    // Stars of earlier runs count at once.
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_12"));
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_13"));
    EXPECT_TRUE(active);
    // The thirteenth star is stored now, but the task looks again only when ResultChanged is
    // raised. With the total already sufficient, the umbra round below can fail to complete t_13
    // only because of the selected planet.
    PlayerData::AddLevelResult("moon", "moon_3", 1);
    PlanetData* umbra = nullptr;
    PlanetData* moon = nullptr;
    for (PlanetData* p : data->DarkPlanets)
        if (p->PlanetId == "umbra") umbra = p;
    for (PlanetData* p : data->LightPlanets)
        if (p->PlanetId == "moon") moon = p;
    ASSERT_TRUE(umbra && moon);
    data->SetSelectedPlanetData(umbra);
    test::RaiseAsOwner(data->ResultChanged, LevelResult{});
    EXPECT_FALSE(AchievementsManager::IsCompleted("t_13"));  // another planet's result
    data->SetSelectedPlanetData(moon);
    // The result passed is empty, since the task takes its total from PlayerData.
    test::RaiseAsOwner(data->ResultChanged, LevelResult{});
    EXPECT_TRUE(AchievementsManager::IsCompleted("t_13"));
    EXPECT_FALSE(active);
    // The selection belongs to the loaded asset, not to this test, so it is cleared before
    // leaving.
    data->SetSelectedPlanetData(nullptr);
}

TEST_F(AchievementTaskTest, PlanetGroupNamingNoPlanetIsAContentFault) {
    auto* task = Task<PlanetStarsAchievement>();
    task->GameDataAsset = AssetDatabase::Load<GameData>("data/GameData");
    task->PlanetGroupIds = "moon, mars";  // not trimmed: " mars" is no planet
    // The second target has no achievement, which is the other fault expected. Faults of targets
    // come before those of planet groups, and the exact count shows that the valid entries raise
    // none.
    task->AchievementTargets = {{MakeAchievement("t_1"), 1}, {nullptr, 2}};
    const auto faults = task->ContentFaults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("AchievementTargets[1].Achievement"), std::string::npos);
    EXPECT_NE(faults[1].find("\" mars\""), std::string::npos);
}

TEST_F(AchievementTaskTest, StatisticTotalsOverEveryPlanet) {
    struct Case {
        StatisticKind kind;
        float first, second;
    };
    // The increments are 1 death and 120 of distance on moon, then 2 and 140 on umbra. Deaths go
    // 1, then 3; distance goes 120, then 260. Neither planet reaches the second target alone, so
    // it completes only if the planets are summed.
    for (const Case c : {Case{StatisticKind::Deaths, 1, 3}, Case{StatisticKind::Distance, 100, 250}}) {
        // Both stores are emptied: a kept completion, or the distance of 260 from the round
        // before, would have t_first completed before anything happens.
        Preferences::DeleteAll();
        PlayerData::Clear();
        auto* task = Task<StatisticAchievement>();
        task->Statistic = c.kind;
        task->PlayData = play;
        task->GameDataAsset = AssetDatabase::Load<GameData>("data/GameData");
        task->AchievementTargets = {{MakeAchievement("t_first"), c.first}, {MakeAchievement("t_second"), c.second}};
        task->Init();
        task->Start();
        EXPECT_FALSE(AchievementsManager::IsCompleted("t_first"));
        PlayerData::IncrementPlanetStatistic("moon", 1, 120);
        test::RaiseAsOwner(play->StatisticChanged);
        EXPECT_TRUE(AchievementsManager::IsCompleted("t_first"));
        EXPECT_FALSE(AchievementsManager::IsCompleted("t_second"));
        PlayerData::IncrementPlanetStatistic("umbra", 2, 140);
        test::RaiseAsOwner(play->StatisticChanged);
        EXPECT_TRUE(AchievementsManager::IsCompleted("t_second"));
    }
}

}  // namespace
}  // namespace tf
