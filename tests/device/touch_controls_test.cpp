// The page's touch controls as the game reads them: the stick's eight directions, the buttons, taps
// shorter than a tick, several fingers at once, and the words keys would give for the same play.
#include <gtest/gtest.h>

#include <cmath>

#include "device/input.h"
#include "device/touch_controls.h"
#include "platform/null/null_input.h"
#include "platform/touch_input.h"

namespace {

// Finger reports go in through NoteTouch and come out as one word of control bits, read by
// TouchControlWord alone or by ReadControls together with the keys. A press is kept until a read
// takes it, while a held finger goes on counting in later reads. That state is shared by the whole
// process, so the fixture clears it around each test, and a test that calls ReadControls opens the
// input first.
Window* GameWindow() {
    static int storage;
    return reinterpret_cast<Window*>(&storage);
}

class Touch : public ::testing::Test {
protected:
    void SetUp() override {
        CloseInput();
        NullInputReset();
        ClearTouches();
    }
    void TearDown() override {
        CloseInput();
        ClearTouches();
    }
};

TEST_F(Touch, StickGivesTheNearestOfEightDirections) {
    struct Case {
        float x, y;
        int word;
    } cases[] = {
        {0, 0, 0},           {0.3f, 0, 0},        {0, -0.32f, 0},   // inside a third of the radius
        {0.4f, 0, CTRL_RIGHT}, {1, 0, CTRL_RIGHT}, {-1, 0, CTRL_LEFT}, {0, -1, CTRL_UP}, {0, 1, CTRL_DOWN},
        {0.7f, 0.7f, CTRL_RIGHT | CTRL_DOWN},     {-0.7f, -0.7f, CTRL_LEFT | CTRL_UP},
        {0.7f, -0.7f, CTRL_RIGHT | CTRL_UP},      {-0.7f, 0.7f, CTRL_LEFT | CTRL_DOWN},
        // Either side of the 22.5 degree border between right and right-down.
        {1, 0.40f, CTRL_RIGHT},                   {1, 0.43f, CTRL_RIGHT | CTRL_DOWN},
        // Beyond the rim (a finger slid off the stick) still points.
        {3, -0.2f, CTRL_RIGHT},
        {NAN, 0, 0},         {INFINITY, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StickDirection(c.x, c.y), c.word) << c.x << ", " << c.y;
}

TEST_F(Touch, FingersOnSeveralControlsGiveOneWord) {
    struct Case {
        const char* what;
        float stickX, stickY;
        bool stick, fire, swap;
        int word;
    } cases[] = {
        {"nothing", 0, 0, false, false, false, 0},
        {"moving left", -1, 0, true, false, false, CTRL_LEFT},
        {"firing", 0, 0, false, true, false, CTRL_FIRE},
        {"moving up-right and firing", 0.8f, -0.8f, true, true, false, CTRL_UP | CTRL_RIGHT | CTRL_FIRE},
        {"moving down and switching", 0, 1, true, false, true, CTRL_DOWN | CTRL_SWITCH},
        {"all three", 1, 0, true, true, true, CTRL_RIGHT | CTRL_FIRE | CTRL_SWITCH},
    };
    for (const Case& c : cases) {
        // The fingers of the row before were never lifted, so without this their bits would join
        // this row's word.
        ClearTouches();
        if (c.stick) NoteTouch(TOUCH_STICK, TOUCH_DOWN, c.stickX, c.stickY);
        if (c.fire) NoteTouch(TOUCH_FIRE, TOUCH_DOWN, 0, 0);
        if (c.swap) NoteTouch(TOUCH_SWITCH, TOUCH_DOWN, 0, 0);
        // This read takes the new presses, so the next one can only get its bits from the fingers
        // still held.
        EXPECT_EQ(TouchControlWord(), c.word) << c.what;
        // Held, the same word tick after tick.
        EXPECT_EQ(TouchControlWord(), c.word) << c.what << ", the next tick";
    }
}

// Lifting a finger does not drop a press nobody has read yet, and the stick keeps the direction it
// was pressed in. The first read gives both taps, and the second finds nothing held and nothing
// waiting.
TEST_F(Touch, ATapShorterThanATickCountsOnce) {
    NoteTouch(TOUCH_FIRE, TOUCH_DOWN, 0, 0);
    NoteTouch(TOUCH_FIRE, TOUCH_UP, 0, 0);
    NoteTouch(TOUCH_STICK, TOUCH_DOWN, 0, -1);
    NoteTouch(TOUCH_STICK, TOUCH_UP, 0, -1);
    EXPECT_EQ(TouchControlWord(), CTRL_FIRE | CTRL_UP);
    EXPECT_EQ(TouchControlWord(), 0);
}

TEST_F(Touch, TheStickFollowsTheFingerUntilItLeaves) {
    NoteTouch(TOUCH_STICK, TOUCH_DOWN, 1, 0);
    EXPECT_EQ(TouchControlWord(), CTRL_RIGHT);
    NoteTouch(TOUCH_STICK, TOUCH_MOVE, 0, 1);
    EXPECT_EQ(TouchControlWord(), CTRL_DOWN);
    // About 0.14 from the centre, inside the dead zone: the finger is still down but gives no
    // direction.
    NoteTouch(TOUCH_STICK, TOUCH_MOVE, 0.1f, 0.1f);
    EXPECT_EQ(TouchControlWord(), 0);
    // Unlike a tap, this move left is lost. Only a press outlives the lift, and the first read
    // above already took it.
    NoteTouch(TOUCH_STICK, TOUCH_MOVE, -1, 0);
    NoteTouch(TOUCH_STICK, TOUCH_UP, -1, 0);
    EXPECT_EQ(TouchControlWord(), 0) << "let go before the tick, after its press was taken";
}

// Pause has its own press, which reading the control word neither reports nor uses up. Lifting the
// finger does not count as a second press.
TEST_F(Touch, PauseIsAPressTakenOnceAndNoControlBit) {
    NoteTouch(TOUCH_PAUSE, TOUCH_DOWN, 0, 0);
    EXPECT_EQ(TouchControlWord(), 0);
    EXPECT_TRUE(TakeTouchPause());
    EXPECT_FALSE(TakeTouchPause());
    NoteTouch(TOUCH_PAUSE, TOUCH_UP, 0, 0);
    EXPECT_FALSE(TakeTouchPause());
}

// The control numbers tried are the ones just below and just above the valid range, and 7 is no
// known touch event. The stick press is valid but its position is not a number, so it adds no
// direction.
TEST_F(Touch, ReportsOutOfRangeAreIgnored) {
    NoteTouch(-1, TOUCH_DOWN, 1, 0);
    NoteTouch(TOUCH_CONTROLS, TOUCH_DOWN, 1, 0);
    NoteTouch(TOUCH_FIRE, 7, 0, 0);
    NoteTouch(TOUCH_STICK, TOUCH_DOWN, NAN, NAN);
    EXPECT_EQ(TouchControlWord(), 0);
    EXPECT_FALSE(TakeTouchPress(-1));
    EXPECT_FALSE(TakeTouchPress(TOUCH_CONTROLS));
}

// The replay records ReadControls: a finger must give the word the key for the same move gives.
TEST_F(Touch, ReadControlsGivesTheWordOfTheKeysForTheSamePlay) {
    struct Case {
        const char* what;
        int keys[3];
        float stickX, stickY;
        bool stick, fire, swap;
    } cases[] = {
        {"right", {DIK_RIGHT, 0, 0}, 1, 0, true, false, false},
        {"up-left and fire", {DIK_UP, DIK_LEFT, DIK_LCONTROL}, -0.7f, -0.7f, true, true, false},
        {"switch", {DIK_LSHIFT, 0, 0}, 0, 0, false, false, true},
        {"down, fire and switch", {DIK_DOWN, DIK_RCONTROL, DIK_RSHIFT}, 0, 0.9f, true, true, true},
    };
    ASSERT_EQ(OpenInput(GameWindow()), 0);
    for (const Case& c : cases) {
        // A key of 0 marks an unused place in the row.
        for (int key : c.keys)
            if (key) NullSetKey(key, true);
        const int byKeys = ReadControls();
        for (int key : c.keys)
            if (key) NullSetKey(key, false);
        // The keys must be gone before the fingers come down, or a key left held would supply the
        // expected bits by itself.
        ASSERT_EQ(ReadControls(), 0) << c.what;
        if (c.stick) NoteTouch(TOUCH_STICK, TOUCH_DOWN, c.stickX, c.stickY);
        if (c.fire) NoteTouch(TOUCH_FIRE, TOUCH_DOWN, 0, 0);
        if (c.swap) NoteTouch(TOUCH_SWITCH, TOUCH_DOWN, 0, 0);
        // Without this a row would also pass if keys and fingers both gave nothing.
        EXPECT_NE(byKeys, 0) << c.what;
        EXPECT_EQ(ReadControls(), byKeys) << c.what;
        // All three controls are lifted, even those this row never pressed. The read above took
        // the presses, so nothing is left for the next row.
        for (int control : {TOUCH_STICK, TOUCH_FIRE, TOUCH_SWITCH}) NoteTouch(control, TOUCH_UP, 0, 0);
        EXPECT_EQ(ReadControls(), 0) << c.what << ", let go";
    }
}

TEST_F(Touch, ANewGameForgetsFingersOfTheLastOne) {
    NoteTouch(TOUCH_FIRE, TOUCH_DOWN, 0, 0);
    NoteTouch(TOUCH_PAUSE, TOUCH_DOWN, 0, 0);
    // SetUp closed the input, so this is a fresh opening. It has to drop both the held fire finger
    // and the pause press nobody took.
    ASSERT_EQ(OpenInput(GameWindow()), 0);
    EXPECT_EQ(ReadControls(), 0);
    EXPECT_FALSE(TakeTouchPause());
}

}  // namespace
