// Freezing on the real craft: pieces placed over the hull, growing and melting with the status,
// weighing the craft down through their own bodies, and ending when nothing is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/joint2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/ice.h"
#include "game/status/frozen_status.h"
#include "game/status/status.h"
#include "tests/game/lander/lander_world.h"

namespace tf::test {
namespace {

// Holds one craft without gravity, its status manager, a private FrozenStatusData and one frost
// source. Tests start a status through Freeze, step frames, then look at the pieces, the joints or
// the manager's count. The data is retuned freely between statuses, because it is a copy made for
// the test.
class Freezing : public LanderWorld {
protected:
    Freezing() {
        lander = Spawn({0, 0, 0});
        // A constructor cannot use the ASSERT macros, so a failed spawn just leaves the pointers
        // null for the tests to find.
        if (lander) {
            body = Body(lander);
            manager = lander->GetComponent<StatusManager>();
            body->SetGravityScale(0);
        }
        // A copy to tune per test; the content asset stays as it is.
        data = AssetDatabase::Create<FrozenStatusData>("TestFreezing");
        const auto* content = AssetDatabase::Load<FrozenStatusData>("data/status/Freezing");
        if (content) {
            data->IcePrefabs = content->IcePrefabs;
            data->DefaultValue = content->DefaultValue;
            data->Icon = content->Icon;
        }
        // The upper bound is exclusive here: 4 and 5 give exactly four pieces every time. Together
        // with zero noise this makes piece counts and positions repeatable.
        data->MinIceCount = 4;
        data->MaxIceCount = 5;
        data->Noise = 0;
        source = GameObject::Create("Frost");
    }

    // Adds the status and, unless the rate is 0, feeds it from source. With rate 0 no source is
    // registered at all, so only the default value acts. The result can be null, so callers check
    // it before use.
    FrozenStatus* Freeze(float rate) {
        auto* s = static_cast<FrozenStatus*>(manager->AddStatus(data));
        if (s && rate != 0) s->AddValue(source, rate);
        return s;
    }
    static float PieceHealth(const Ref<Ice>& ice) { return ice->Damageable()->Health(); }
    // The craft and everything held to it.
    float CraftMass() const {
        // Ice has bodies of its own, so its weight is found through the joints tied to the craft.
        // A joint that has let go is skipped, and its piece no longer counts.
        float m = body->mass();
        for (auto* j : FindObjectsOfType<FixedJoint2D>())
            if (j->connectedBody() == body && j->IsConnected()) m += j->attachedRigidbody()->mass();
        return m;
    }
    // Vertical speed gained over `frames` of main engine from rest, under gravity.
    float Climb(int frames) {
        // Craft and held pieces all start from rest, since a piece still moving would pull on the
        // craft through its joint and spoil the measured gain.
        body->SetVelocity({0, 0});
        body->SetGravityScale(1);
        for (auto* j : FindObjectsOfType<FixedJoint2D>())
            if (j->connectedBody() == body) j->attachedRigidbody()->SetVelocity({0, 0});
        Hold(true, true);
        const float v0 = body->velocity().y;
        Frames(frames);
        Hold(false, false);
        const float dv = body->velocity().y - v0;
        // Leaves the craft floating and at rest again, so a test can call this several times and
        // compare the results.
        body->SetGravityScale(0);
        body->SetVelocity({0, 0});
        return dv;
    }

    Lander* lander = nullptr;
    Rigidbody2D* body = nullptr;
    StatusManager* manager = nullptr;
    FrozenStatusData* data = nullptr;
    GameObject* source = nullptr;
};

TEST_F(Freezing, RayCountsFromTheirRange) {
    ASSERT_NE(manager, nullptr) << "the craft template carries a status manager";
    // The third case has its bounds reversed and yields the minimum, 5; the last is negative
    // throughout and yields 0 rather than a negative count.
    struct Case {
        int min, max, pieces;
    } cases[] = {{3, 4, 3}, {3, 3, 3}, {5, 2, 5}, {0, 1, 0}, {-2, -1, 0}};
    for (const Case& c : cases) {
        data->MinIceCount = c.min;
        data->MaxIceCount = c.max;
        // The count comes from a range, so it is drawn several times: a single draw could match by
        // luck.
        for (int draw = 0; draw < 4; ++draw) {
            EXPECT_EQ(data->RaysCount(), c.pieces) << c.min << " … " << c.max;
        }
        FrozenStatus* s = Freeze(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Pieces().size(), static_cast<size_t>(c.pieces)) << c.min << " … " << c.max;
        // The manager keeps one status per data asset, so without ending this one the next case
        // would get the same status back with its old pieces.
        manager->SetEnabled(false);  // ends it and hands the pieces back
        manager->SetEnabled(true);
    }
}

TEST_F(Freezing, ThreeRaysOverNinetyDegreesSitAtThirtyZeroAndMinusThirty) {
    const Vec2 center = body->worldCenterOfMass();
    // Three rays over 90 degrees stand 30 apart, each in the middle of its own 30-degree share:
    // the first is at 45 - 15 = 30.
    std::vector<Vec2> pts = FrozenStatusData::GetSpawnPoints(body, center, {0, 1}, 90, 3, 0);
    ASSERT_EQ(pts.size(), 3u) << "every ray meets the hull";
    const float expected[] = {30, 0, -30};
    for (size_t i = 0; i < 3; ++i) {
        const Vec2 d = pts[i] - center;
        // The angle is measured from straight up and grows to the left: d = (-1, 1) gives atan2(1,
        // 1), which is +45 degrees.
        const float fromUp = glm::degrees(std::atan2(-d.x, d.y));
        EXPECT_NEAR(fromUp, expected[i], 8) << "ray " << i << " (the hull is a box: the hit lies near the ray)";
        EXPECT_GT(d.y, 0);
    }
    EXPECT_TRUE(FrozenStatusData::GetSpawnPoints(body, center, {0, 1}, 90, 0, 0).empty()) << "no rays: no points";
    // The craft's own sensors and other bodies are not hull.
    GameObject* rock = GameObject::Create("Rock");
    rock->transform()->SetPosition({0, 0.9f, 0});
    rock->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    rock->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    // The rock shares the craft's layer, so a layer filter alone could not tell them apart; the
    // ray has to pass it over because it belongs to another body.
    rock->SetLayer(lander->gameObject()->layer());
    Frames(1);
    pts = FrozenStatusData::GetSpawnPoints(body, center, {0, 1}, 10, 1, 0);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_LT(pts[0].y - center.y, 0.6f) << "the hit is on the hull under the rock";
}

TEST_F(Freezing, PiecesStartFromNothingWhateverTheirTemplateSays) {
    auto* health = AssetDatabase::Load<ObjectHealthData>("templates/status/assets/IcePieceHealth");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->StartHealth, 0) << "the content pieces start at nothing";
    const float saved = health->StartHealth;
    health->StartHealth = 3;  // a template that would pop in grown
    FrozenStatus* s = Freeze(4);
    // Put back before any assertion: a failed ASSERT leaves the test at once and would leave the
    // loaded asset changed.
    health->StartHealth = saved;
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->Pieces().empty());
    for (auto& p : s->Pieces()) {
        EXPECT_EQ(PieceHealth(p), 0);
        EXPECT_EQ(p->Power(), 0);
        EXPECT_TRUE(p->Attached()) << "held to the hull";
        EXPECT_EQ(p->transform()->parent(), lander->transform());
    }
    Frames(1);
    for (auto& p : s->Pieces()) EXPECT_NEAR(PieceHealth(p), 4 * 0.02f, 1e-4f) << "rate × frame time";
}

TEST_F(Freezing, BuildUpWeighsTheCraftDownAndThawGivesItBack) {
    const float bareMass = CraftMass();
    const float bareClimb = Climb(15);
    ASSERT_GT(bareClimb, 0.5f);
    FrozenStatus* s = Freeze(4);
    ASSERT_NE(s, nullptr);
    const size_t pieces = s->Pieces().size();
    ASSERT_EQ(pieces, 4u);
    Frames(60);  // 1.2 s at 4 a second: full (health 4)
    // Sixty frames of 0.08 would add up to 4.8, beyond the full 4, so a power of exactly 1 shows
    // that growth stops at the limit.
    for (auto& p : s->Pieces()) EXPECT_FLOAT_EQ(p->Power(), 1) << "clamped at the full piece";
    Frames(1);
    const float frozenMass = CraftMass();
    EXPECT_GT(frozenMass, bareMass + 0.25f) << "the pieces' own bodies hang on the craft";
    float drag = 0;
    for (auto& p : s->Pieces()) drag += p->Body()->drag();
    EXPECT_GT(drag, 1.0f) << "the ice drags";
    std::vector<float> reach;
    // Distances rather than positions are kept, because the craft moves during the climb and only
    // the gap to each piece should stay the same.
    for (auto& p : s->Pieces()) reach.push_back(glm::length(p->Body()->position() - body->position()));
    const float frozenClimb = Climb(15);
    EXPECT_LT(frozenClimb, bareClimb * 0.85f) << "less thrust for the weight";
    // Bodies under the moving craft simulate on their own and stay where their joints hold them.
    for (size_t i = 0; i < reach.size(); ++i)
        EXPECT_NEAR(glm::length(s->Pieces()[i]->Body()->position() - body->position()), reach[i], 0.02f);

    // Out of the frost: the default melts it and the status ends by itself.
    s->RemoveValue(source);
    // The strategy switches inside RemoveValue itself; no frame has run since.
    EXPECT_EQ(s->StrategyType, StatusStrategy::Decrement);
    std::vector<StatusData*> removed;
    manager->StatusRemoved.Add([&removed](StatusData* d) { removed.push_back(d); });
    // Melting 4 health takes 4 / 1.5, about 2.7 s or 134 frames, so 200 leave ample time for the
    // removal too.
    Frames(200);  // 4 s at 1.5 a second
    ASSERT_EQ(removed.size(), 1u) << "thawed: over and removed";
    EXPECT_EQ(manager->Count(), 0u);
    Frames(2);
    EXPECT_NEAR(CraftMass(), bareMass, 1e-3f) << "the ice is gone from the craft";
    EXPECT_NEAR(Climb(15), bareClimb, 0.05f * bareClimb);
}

TEST_F(Freezing, EndsWhenItWearsOffWithNothingAboveZero) {
    struct Case {
        const char* what;
        int pieces;
        float rate;         // inside the frost for one frame, then out
        // Frames between entering and leaving. With 0 the source is added and withdrawn before any
        // frame runs, so the pieces never get to grow.
        int framesInside;
    } cases[] = {
        {"no pieces at all", 0, 4, 10},
        {"pieces that never grew (crossed within a frame)", 4, 4, 0},
        {"a source of rate 0", 4, 0, 10},
        {"grown, then melted", 4, 4, 10},
    };
    for (const Case& c : cases) {
        manager->SetEnabled(false);
        manager->SetEnabled(true);
        data->MinIceCount = data->MaxIceCount = c.pieces;
        FrozenStatus* s = static_cast<FrozenStatus*>(manager->AddStatus(data));
        ASSERT_NE(s, nullptr) << c.what;
        // Called directly instead of through Freeze, which would skip a rate of 0 and leave that
        // case without a source.
        s->AddValue(source, c.rate);
        Frames(c.framesInside);
        // The count is checked before s is touched, since the manager lets go of a status that is
        // over and the pointer may no longer be valid.
        if (manager->Count() == 1) s->RemoveValue(source);  // a rate of 0 may have ended it already
        bool removed = false;
        // Stops at the first frame without a status; 300 frames, or 6 s, is the limit that counts
        // as hanging on.
        for (int i = 0; i < 300 && !removed; ++i) {
            Frames(1);
            removed = manager->Count() == 0;
        }
        EXPECT_TRUE(removed) << c.what << ": it never hangs on";
    }
}

// Counts by object name over all loaded scenes, and only active objects, so shards that are
// switched off do not count. Callers compare with an earlier count instead of expecting zero.
int ActiveShatters() {
    int n = 0;
    for (Scene* sc : Scene::Loaded())
        for (GameObject* go : sc->AllObjects())
            if (go->activeInHierarchy() && go->name().find("IceShatter") != std::string::npos) ++n;
    return n;
}

TEST_F(Freezing, APieceBrokenWhileGrowingDropsOffWithShardsWithoutEndingIt) {
    FrozenStatus* s = Freeze(4);
    ASSERT_NE(s, nullptr);
    Frames(20);
    // A plain pointer is kept because the broken piece leaves Pieces() at once, yet it is still
    // inspected below.
    Ice* first = s->Pieces().front().Get();
    const int before = ActiveShatters();
    first->Damageable()->Kill();
    // No frame runs between Kill and these checks: shards, release and removal from the list all
    // happen within the call. Only switching the object off may take the following frames.
    EXPECT_EQ(ActiveShatters(), before + 1) << "it breaks off in shards";
    EXPECT_FALSE(first->Attached()) << "a broken piece lets go";
    EXPECT_EQ(s->Pieces().size(), 3u);
    Frames(2);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "and goes back to its pool";
    EXPECT_FALSE(s->IsOver) << "still freezing";
    EXPECT_EQ(manager->Count(), 1u);
}

TEST_F(Freezing, TwoStatusesAtOnceEachWithItsOwnPieces) {
    auto* deep = AssetDatabase::Load<FrozenStatusData>("data/status/DeepFreeze");
    ASSERT_NE(deep, nullptr);
    FrozenStatus* a = Freeze(4);
    auto* b = static_cast<FrozenStatus*>(manager->AddStatus(deep));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->AddValue(source, 2);
    EXPECT_EQ(manager->EnumerateStatusData(), (std::vector<StatusData*>{data, deep}));
    Frames(10);
    // Ten frames are 0.2 s, so the pieces stand at 0.8 and 0.4. The same source feeds both
    // statuses, and each keeps its own rate for it.
    EXPECT_NEAR(PieceHealth(a->Pieces()[0]), 4 * 0.2f, 1e-3f);
    EXPECT_NEAR(PieceHealth(b->Pieces()[0]), 2 * 0.2f, 1e-3f);
    // One thaws and goes; the other keeps its pieces.
    a->RemoveValue(source);
    const int shatters = ActiveShatters();
    // 0.8 health at 1.5 a second is gone in about 27 frames, so 60 are enough for the first status
    // to end while the second keeps growing.
    Frames(60);
    EXPECT_EQ(ActiveShatters(), shatters) << "ice melted away leaves no shards";
    EXPECT_EQ(manager->EnumerateStatusData(), (std::vector<StatusData*>{deep}));
    for (auto& p : b->Pieces()) EXPECT_TRUE(p && p->Attached());
}

TEST_F(Freezing, DeathWhileFrozenThenTheCraftGoesAndANewOneFreezes) {
    FrozenStatus* s = Freeze(4);
    ASSERT_NE(s, nullptr);
    Frames(20);
    lander->GetComponent<LanderHealth>()->Kill();
    Frames(20);
    EXPECT_EQ(manager->Count(), 1u) << "a wreck stays frozen";
    // From here on lander, body and manager point into a destroyed craft; the rest of the test
    // must use next and m2.
    Destroy(lander->gameObject());
    Frames(2);
    // The pieces went back to the pool before the craft went: a new craft gets live ones.
    Lander* next = Spawn({5, 0, 0});
    ASSERT_NE(next, nullptr);
    Body(next)->SetGravityScale(0);
    auto* m2 = next->GetComponent<StatusManager>();
    auto* s2 = static_cast<FrozenStatus*>(m2->AddStatus(data));
    ASSERT_NE(s2, nullptr);
    s2->AddValue(source, 4);
    Frames(5);
    ASSERT_EQ(s2->Pieces().size(), 4u);
    for (auto& p : s2->Pieces()) {
        // A piece destroyed along with the old craft would show up here as an empty reference
        // handed out by the pool.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->transform()->parent(), next->transform());
        EXPECT_GT(PieceHealth(p), 0);
    }
}

TEST_F(Freezing, ALevelChangeWhileFrozenLetsEverythingGo) {
    FrozenStatus* s = Freeze(4);
    ASSERT_NE(s, nullptr);
    Frames(20);
    ASSERT_FALSE(s->Pieces().empty());
    std::vector<LoadError> errors;
    ASSERT_TRUE(world.rt.LoadSceneNow("Moon1", &errors)) << (errors.empty() ? "" : errors[0].ToString());
    Frames(5);
    for (Lander* l : FindObjectsOfType<Lander>())
        if (auto* m = l->GetComponent<StatusManager>()) {
            EXPECT_EQ(m->Count(), 0u) << "a new level, a new craft";
        }
    // Searches all Ice objects found rather than s->Pieces(), because s belonged to the old craft
    // and may be gone after the level change.
    const std::vector<Ice*> pieces = FindObjectsOfType<Ice>();
    EXPECT_TRUE(std::none_of(pieces.begin(), pieces.end(), [](Ice* i) { return i->Attached(); }))
        << "no piece of the old craft holds on to anything";
}

TEST_F(Freezing, NoIceTemplatesWarnsAndFreezesHarmlessly) {
    auto* empty = AssetDatabase::Create<FrozenStatusData>("NoIce");
    LogCapture capture;
    // Called by hand while the capture is open, so that the warning lands in it.
    empty->OnLoaded();
    EXPECT_TRUE(capture.ContainsSubstring("no IcePrefabs"));
    auto* s = static_cast<FrozenStatus*>(manager->AddStatus(empty));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Pieces().empty());
    // A refusal is reported by the return value, and the output pointer must stay null, which the
    // last check confirms.
    std::unique_ptr<BaseStatus> none;
    EXPECT_FALSE(empty->CreateStatus(nullptr, none)) << "no object: no status";
    EXPECT_FALSE(empty->CreateStatus(GameObject::Create("NoBody"), none)) << "no body: no status";
    EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace tf::test
