/*
 * Checks the translation of SDL events into InputState, using events built by hand so that no
 * window or device is needed. Most tests pass them to FeedSdlEvent and then Tick; the last sends
 * them through DispatchSdlEvent, where an SdlInputAdapter must pick them up for as long as it
 * lives.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/screen.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/sdl_events.h"

namespace tf {
namespace {

// SDL_Event is a union, so each of these helpers fills only the member that belongs to the given
// type.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, while mouse positions are in
// pixels.
SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event PadButtonEvent(Uint32 type, SDL_JoystickID pad, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

TEST(SdlInput, TouchCountsOnceThoughSdlAlsoReportsItAsMouse) {
    InputState s;
    FeedSdlEvent(s, Finger(SDL_FINGERDOWN, 1, 5, 0.2f, 0.5f));
    // SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID. The finger is at 0.2 of the
    // width, on the left, so counting this echo would show up as Right.
    FeedSdlEvent(s, Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 1700, 500));  // the echo, off to the right
    s.Tick();
    EXPECT_TRUE(s.Left());
    EXPECT_FALSE(s.Right());
    ASSERT_EQ(s.PointerEvents().size(), 1u);
    EXPECT_EQ(s.PointerEvents()[0].source, PointerSource::Touch);
    EXPECT_FLOAT_EQ(s.PointerEvents()[0].position.x, 0.2f * static_cast<float>(Screen::Width()));

    // and a touch echoed from the mouse is not a second pointer either
    FeedSdlEvent(s, Mouse(SDL_MOUSEBUTTONDOWN, 0, 1700, 500));
    FeedSdlEvent(s, Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.5f));
    s.Tick();
    EXPECT_TRUE(s.Right());
    EXPECT_EQ(s.PointerEvents().size(), 1u);
    // The finger from the first part was never lifted, so it and the real mouse are the two
    // pointers.
    EXPECT_EQ(s.Pointers().size(), 2u);
}

TEST(SdlInput, FingersOfTwoHalvesAndTheirRelease) {
    InputState s;
    FeedSdlEvent(s, Finger(SDL_FINGERDOWN, 1, 0, 0.1f, 0.9f));
    FeedSdlEvent(s, Finger(SDL_FINGERDOWN, 1, 1, 0.9f, 0.9f));
    s.Tick();
    EXPECT_TRUE(s.Left() && s.Right());
    // The release names finger 0 of touch device 1, so finger 1 of the same device keeps Right
    // held.
    FeedSdlEvent(s, Finger(SDL_FINGERUP, 1, 0, 0.1f, 0.9f));
    s.Tick();
    EXPECT_FALSE(s.Left());
    EXPECT_TRUE(s.Right());
}

TEST(SdlInput, KeysPadAndFocus) {
    InputState s;
    FeedSdlEvent(s, Key(SDL_KEYDOWN, SDLK_a));
    FeedSdlEvent(s, Key(SDL_KEYDOWN, SDLK_AC_BACK));
    FeedSdlEvent(s, PadButtonEvent(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    s.Tick();
    EXPECT_TRUE(s.Left() && s.Right() && s.Back());

    FeedSdlEvent(s, Key(SDL_KEYUP, SDLK_a));
    FeedSdlEvent(s, Key(SDL_KEYUP, SDLK_AC_BACK));
    FeedSdlEvent(s, PadButtonEvent(SDL_CONTROLLERBUTTONUP, 2, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 2;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // About -0.92 of SDL's full range of -32768 to 32767, far enough to the left to hold Left.
    axis.caxis.value = -30000;
    FeedSdlEvent(s, axis);
    s.Tick();
    EXPECT_TRUE(s.Left());
    EXPECT_FALSE(s.Right() || s.Back());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(s, Key(SDL_KEYDOWN, SDLK_RIGHT));
    s.Tick();
    // The stick is still pushed left and the Right key still down. Losing focus must clear both
    // without a release event for either.
    FeedSdlEvent(s, focus);
    s.Tick();
    EXPECT_FALSE(s.Left() || s.Right());
}

TEST(SdlInput, AdapterHearsDispatchedEventsUntilDestroyed) {
    InputState s;
    {
        SdlInputAdapter adapter(s, false);
        DispatchSdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE));
        s.Tick();
        EXPECT_TRUE(s.Left() && s.Right());
        // Sent while the adapter still listens; otherwise Space would stay down in s, which
        // outlives the adapter, and the last check would fail.
        DispatchSdlEvent(Key(SDL_KEYUP, SDLK_SPACE));
    }
    // Nobody feeds s any more, so this press must leave Right off.
    DispatchSdlEvent(Key(SDL_KEYDOWN, SDLK_d));
    s.Tick();
    EXPECT_FALSE(s.Left() || s.Right());
}

}  // namespace
}  // namespace tf
