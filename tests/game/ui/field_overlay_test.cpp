// The field overlay draws every field that pushes one way, and its streaks run the way it pushes.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/platform/sdl_events.h"
#include "engine/render/components.h"
#include "game/data/game_settings.h"
#include "game/fields/field_flow.h"
#include "game/ui/field_overlay.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// For each level this checks that the overlay and FindFieldFlowAreas agree on the number of
// fields, then compares the streak heads before and after a single frame. Moon1 is the level with
// no such field: its overlay still exists and reads as shown, but counts no areas.
TEST(FieldOverlayTest, StreaksRunAlongEveryFieldOfTheFieldLevels) {
    struct Case {
        const char* level;
        size_t areas;  // fields that push one way
    } cases[] = {{"Moon4", 2}, {"Mars4", 1}, {"Umbra4", 1}, {"Moon1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::TempDataFolder folder;
        test::TestWorld w;
        GameSettings::SetFieldOverlay(true);
        ASSERT_TRUE(w.rt.LoadSceneNow(c.level));
        w.Frames(2);
        auto* overlay = FindObjectOfType<FieldOverlay>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->Shown());
        EXPECT_EQ(overlay->AreaCount(), c.areas);
        EXPECT_EQ(FindFieldFlowAreas().size(), c.areas);
        // The streak checks below need at least one area, so Moon1 stops here.
        if (c.areas == 0) continue;
        ASSERT_GT(overlay->StreakCount(), 0u);
        // StreakArea gives an index that is looked up in this list, so the order here has to match
        // the order the overlay holds its areas in.
        const std::vector<FieldFlowArea> areas = FindFieldFlowAreas();
        // One frame: every streak that goes on moves with its field's push, inside its reach.
        std::vector<Vec2> before;
        // The heads are matched by index across the frame, so the number of streaks must not grow
        // in between, or before[i] would run past its end.
        for (size_t i = 0; i < overlay->StreakCount(); ++i) before.push_back(overlay->StreakHead(i));
        w.Frame();
        size_t along = 0;
        for (size_t i = 0; i < overlay->StreakCount(); ++i) {
            const Vec2 moved = overlay->StreakHead(i) - before[i];
            const Vec2 flow = areas[overlay->StreakArea(i)].FlowAt(before[i]);
            // Three kinds of streak are left out: one that stood still, one whose old place has no
            // flow, and one that jumped a whole unit or more, which is no steady drift. For the
            // rest a positive dot product means less than 90 degrees between the movement and the
            // push.
            if (glm::length(moved) > 1e-6f && glm::length(flow) > 0 && glm::length(moved) < 1.0f) {
                EXPECT_GT(glm::dot(moved, flow), 0) << "streak " << i;
                ++along;
            }
        }
        // More than half of the streaks must have been compared, or the loop could pass by
        // skipping them. With 40 streaks at least 21 have to count.
        EXPECT_GT(along, overlay->StreakCount() / 2);
    }
}

// The overlay starts off and is then switched three ways in turn: F4 on, the controller's Y button
// off, and the setting itself on again. No frame runs between a switch and its checks, so the
// overlay has to follow at once.
TEST(FieldOverlayTest, TheSettingAndF4SwitchIt) {
    test::TempDataFolder folder;
    test::TestWorld w;
    GameSettings::SetFieldOverlay(false);
    ASSERT_TRUE(w.rt.LoadSceneNow("Mars4"));
    w.Frames(2);
    auto* overlay = FindObjectOfType<FieldOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->Shown());
    EXPECT_EQ(overlay->StreakCount(), 0u) << "nothing is built while it is off";
    // The braces zero the event, so the fields the test does not set hold no stray values.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F4;
    DispatchSdlEvent(key);
    EXPECT_TRUE(overlay->Shown());
    EXPECT_TRUE(GameSettings::FieldOverlay()) << "the key changes the setting, so it lasts";
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    DispatchSdlEvent(pad);
    EXPECT_FALSE(overlay->Shown());
    GameSettings::SetFieldOverlay(true);
    EXPECT_TRUE(overlay->Shown());
    EXPECT_GT(overlay->StreakCount(), 0u);
}

}  // namespace
}  // namespace tf
