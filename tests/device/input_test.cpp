// Controls on the headless devices: key and joystick bits, the OR of both, set-up and read failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/input.h"
#include "platform/null/null_input.h"
#include "platform/window.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Runs the game's input layer against headless null devices whose keys, pads, failures and
// foreground each test scripts. A test attaches pads, calls Open, sets device states and compares
// the word from ReadControls: control bits from keyboard and pad together, or -1 when the keyboard
// cannot be read. Pads attached after Open come into play through InputDevicesChanged. Both layers
// keep their state outside the fixture, so SetUp closes and resets them, and TearDown checks that
// closing leaves no live device or input system. The window handed to the layer is just the
// address of a static int.
Window* GameWindow() {
    static int storage;
    return reinterpret_cast<Window*>(&storage);
}

// Everything released: axes at 0, buttons up, and the hats at 0xFFFFFFFF, DirectInput's value for
// centred, because 0 would mean a hat pushed forward.
JoyState Resting() {
    JoyState s{};
    for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    return s;
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing comes before the reset, so a session left open by an earlier test or case is
        // shut down first.
        CloseInput();
        NullInputReset();
    }
    void TearDown() override {
        CloseInput();
        // Checked after each test, so a leaked device fails the test that caused it.
        EXPECT_EQ(NullLiveInputDevices(), 0);
        EXPECT_EQ(NullLiveInputSystems(), 0);
    }
    // Opens input with stderr captured and keeps the text in warning, where each call replaces the
    // last one; the result is OpenInput's own, 0 or -1.
    int Open() {
        CaptureStderr();
        int r = OpenInput(GameWindow());
        warning = GetCapturedStderr();
        return r;
    }
    std::string warning;
};

TEST_F(Input, EachKeySetsItsBit) {
    struct Case {
        // Left and right Ctrl, Shift and Alt share a bit; keys with bit 0 must leave the word
        // empty.
        int key, bit;
    } cases[] = {
        {DIK_UP, CTRL_UP},         {DIK_DOWN, CTRL_DOWN},       {DIK_LEFT, CTRL_LEFT},     {DIK_RIGHT, CTRL_RIGHT},
        {DIK_LCONTROL, CTRL_FIRE}, {DIK_RCONTROL, CTRL_FIRE},   {DIK_LSHIFT, CTRL_SWITCH}, {DIK_RSHIFT, CTRL_SWITCH},
        {DIK_LMENU, CTRL_EXTRA1},  {DIK_RMENU, CTRL_EXTRA1},    {DIK_SPACE, CTRL_EXTRA2},  {DIK_ESCAPE, 0},
        {DIK_RETURN, 0},           {DIK_NUMPAD8, 0},
    };
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(ReadControls(), 0);
    for (const Case& c : cases) {
        NullSetKey(c.key, true);
        EXPECT_EQ(ReadControls(), c.bit) << "key 0x" << std::hex << c.key;
        NullSetKey(c.key, false);
    }
    // Only bit 7 of a key byte counts.
    uint8_t keys[256] = {};
    // 0x7F has every bit but bit 7 and reads as released; 0x81 has bit 7 and reads as held.
    keys[DIK_UP] = 0x7F;
    keys[DIK_DOWN] = 0x81;
    NullSetKeyboardState(keys);
    EXPECT_EQ(ReadControls(), CTRL_DOWN);
    // Opposite directions together are both reported.
    NullSetKey(DIK_LEFT, true);
    NullSetKey(DIK_RIGHT, true);
    // Down is still held from the key table above; left and right do not cancel each other.
    EXPECT_EQ(ReadControls(), CTRL_DOWN | CTRL_LEFT | CTRL_RIGHT);
}

TEST_F(Input, JoystickAxesAndButtonsSetTheirBits) {
    int joy = NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    struct Case {
        // The sign alone decides, with no dead zone: x -3 and y 3 give left and down. Positive y
        // points down.
        int32_t x, y;
        uint8_t buttons[5];
        int word;
    } cases[] = {
        {0, 0, {}, 0},
        {1, 0, {}, CTRL_RIGHT},   // a stick resting at X = 1 reads as Right held
        {-1, 0, {}, CTRL_LEFT},
        {0, -1000, {}, CTRL_UP},
        {0, 7, {}, CTRL_DOWN},
        {-3, 3, {}, CTRL_LEFT | CTRL_DOWN},
        {0, 0, {0x80, 0, 0, 0, 0}, CTRL_FIRE},
        {0, 0, {0, 0x80, 0, 0, 0}, CTRL_SWITCH},
        {0, 0, {0, 0, 0x80, 0, 0}, CTRL_EXTRA1},
        {0, 0, {0, 0, 0, 0xFF, 0}, CTRL_EXTRA2},
        {0, 0, {0x7F, 0x01, 0, 0, 0x80}, 0},   // bit 7 only, and button 4 is not read
    };
    for (const Case& c : cases) {
        // A full resting state for each case, so no axis or button carries over from the one
        // before.
        JoyState s = Resting();
        s.lX = c.x;
        s.lY = c.y;
        std::copy(std::begin(c.buttons), std::end(c.buttons), s.rgbButtons);
        NullSetJoystickState(joy, s);
        EXPECT_EQ(ReadControls(), c.word) << "x " << c.x << " y " << c.y;
    }
}

// A press and release that both fall between two reads (an xdotool tap, a quick finger on a busy
// machine) would be seen by no read of the state: it counts as held for the next read, once.
TEST_F(Input, AKeyOrButtonTappedBetweenTwoReadsIsHeldForTheNextOne) {
    // The scripted steps. press and release act on left Ctrl, the fire key; the pad steps act on
    // button 1, the switch button.
    enum Step { press, release, padPress, padRelease, read, loseForeground, regainForeground };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> words;   // what each read gives
    } cases[] = {
        {"a tap", {press, release, read, read}, {CTRL_FIRE, 0}},
        {"two taps between the same reads count once", {press, release, press, release, read, read}, {CTRL_FIRE, 0}},
        {"a tap on each side of a read", {press, release, read, press, release, read, read}, {CTRL_FIRE, CTRL_FIRE, 0}},
        {"a key held over reads", {press, read, read, release, read}, {CTRL_FIRE, CTRL_FIRE, 0}},
        {"up and down again between reads", {press, read, release, press, release, read, read}, {CTRL_FIRE, CTRL_FIRE, 0}},
        {"a tap of the pad's button", {padPress, padRelease, read, read}, {CTRL_SWITCH, 0}},
        {"a key and a button tapped", {press, padPress, release, padRelease, read, read}, {CTRL_FIRE | CTRL_SWITCH, 0}},
        {"a tap while the game is switched away is not the game's",
         {loseForeground, press, release, regainForeground, read, read}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Taps are remembered between reads, so each case needs a newly opened input layer.
        CloseInput();
        NullInputReset();
        int joy = NullAttachJoystick("Pad");
        ASSERT_EQ(Open(), 0);
        std::vector<int> words;
        JoyState pad = Resting();
        for (Step step : c.steps) {
            switch (step) {
            case press: NullSetKey(DIK_LCONTROL, true); break;
            case release: NullSetKey(DIK_LCONTROL, false); break;
            case padPress:
            case padRelease:
                pad.rgbButtons[1] = step == padPress ? 0x80 : 0;
                NullSetJoystickState(joy, pad);
                break;
            // For press, read, release, press, release, read, read the words are fire, fire, 0:
            // the second tap, over before the second read, still counts there and is gone by the
            // third.
            case read: words.push_back(ReadControls()); break;
            case loseForeground: NullSetInputForeground(false); break;
            // In the switched-away case no read falls between the loss and the return, so both
            // reads give 0 and not -1.
            case regainForeground: NullSetInputForeground(true); break;
            }
        }
        EXPECT_EQ(words, c.words) << c.what;
    }
}

TEST_F(Input, KeyboardAndJoystickAreOred) {
    int joy = NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    NullSetKey(DIK_LCONTROL, true);
    JoyState s = Resting();
    s.rgbButtons[1] = 0x80;
    s.lX = -1000;
    NullSetJoystickState(joy, s);
    NullSetKey(DIK_RIGHT, true);
    // The stick's left and the keyboard's right both survive: the sources are merged bit by bit,
    // and neither overrides the other.
    EXPECT_EQ(ReadControls(), CTRL_FIRE | CTRL_SWITCH | CTRL_LEFT | CTRL_RIGHT);
}

TEST_F(Input, TheJoystickIsSetUpAsTheGameAsks) {
    NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    // Device 0 is the first pad attached; the two NI_SETPROPERTY calls are the ranges of its X and
    // Y axes.
    std::vector<NullInputCall> joystickCalls;
    for (const NullInputEvent& e : NullInputLog())
        if (e.device == 0) joystickCalls.push_back(e.call);
    EXPECT_EQ(joystickCalls, (std::vector<NullInputCall>{NI_CREATEDEVICE, NI_SETDATAFORMAT, NI_SETCOOPERATIVE,
                                                          NI_SETPROPERTY, NI_SETPROPERTY, NI_ACQUIRE}));
    // The keyboard is set up completely before the joysticks are looked for.
    std::vector<NullInputCall> order;
    for (const NullInputEvent& e : NullInputLog()) order.push_back(e.call);
    EXPECT_EQ(std::vector<NullInputCall>(order.begin(), order.begin() + 6),
              (std::vector<NullInputCall>{NI_CREATE, NI_CREATEDEVICE, NI_SETDATAFORMAT, NI_SETCOOPERATIVE, NI_ACQUIRE, NI_ENUM}));
}

TEST_F(Input, WithoutAJoystickTheKeyboardAloneSteers) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(warning, "") << "no joystick is no failure";
    NullSetKey(DIK_UP, true);
    EXPECT_EQ(ReadControls(), CTRL_UP);
}

TEST_F(Input, AFailedOpenLeavesTheGameWithoutControls) {
    struct Case {
        NullInputCall call;
        const char* cause;
    } cases[] = {
        {NI_CREATE, "cannot open input"},
        {NI_CREATEDEVICE, "cannot open the keyboard"},
        {NI_SETDATAFORMAT, "data format"},
        {NI_SETCOOPERATIVE, "game window"},
        {NI_ACQUIRE, "cannot acquire the keyboard"},
    };
    for (const Case& c : cases) {
        // No CloseInput here: a failed Open has to release what it had already created, which the
        // live counts below check.
        NullInputReset();
        NullAttachJoystick("Pad");
        NullInputFail(c.call, NULL_KEYBOARD);
        EXPECT_EQ(Open(), -1) << c.call;
        EXPECT_EQ(NullLiveInputDevices(), 0) << c.call;
        EXPECT_EQ(NullLiveInputSystems(), 0) << c.call;
        EXPECT_EQ(warning.rfind("vexmire: warning: no controls: ", 0), 0u) << warning;
        EXPECT_NE(warning.find(c.cause), std::string::npos) << warning;
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        NullSetKey(DIK_UP, true);
        EXPECT_EQ(ReadControls(), 0) << "no devices, no controls, every tick";
        EXPECT_EQ(ReadControls(), 0);
    }
}

TEST_F(Input, EnumerationSkipsJoysticksThatFailEarlyAndStopsAtOnesThatFailLate) {
    // A pad that fails at creation, data format or cooperative level is passed over and the next
    // one is tried; from the range settings on, a failure ends the search and no pad is used,
    // though the second one works.
    struct Case {
        NullInputCall call;
        int skip;            // for the two range settings
        bool secondIsUsed;   // else no joystick at all
    } cases[] = {
        {NI_CREATEDEVICE, 0, true}, {NI_SETDATAFORMAT, 0, true}, {NI_SETCOOPERATIVE, 0, true},
        {NI_SETPROPERTY, 0, false}, {NI_SETPROPERTY, 1, false},  {NI_ACQUIRE, 0, false},
    };
    for (const Case& c : cases) {
        CloseInput();
        NullInputReset();
        int first = NullAttachJoystick("First");
        int second = NullAttachJoystick("Second");
        // skip lets that many calls through first: with NI_SETPROPERTY, 0 fails the first range
        // setting and 1 the second.
        NullInputFail(c.call, first, c.skip);
        ASSERT_EQ(Open(), 0) << c.call;
        JoyState s = Resting();
        s.rgbButtons[0] = 0x80;
        // Both pads hold button 0, so a word of 0 means that neither is in use.
        NullSetJoystickState(second, s);
        NullSetJoystickState(first, s);
        EXPECT_EQ(ReadControls(), c.secondIsUsed ? CTRL_FIRE : 0) << c.call << " skip " << c.skip;
        // Whatever failed was released again: the keyboard, plus the second joystick when used.
        EXPECT_EQ(NullLiveInputDevices(), c.secondIsUsed ? 2 : 1) << c.call;
    }
}

TEST_F(Input, TheJoystickAxesGetTheRangeMinus1000To1000) {
    NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    // Z is there to show that an axis the game does not set keeps the default range.
    struct Axis {
        uint32_t offset;
        int32_t lMin, lMax;
    } axes[] = {{DIJOFS_X, -1000, 1000}, {DIJOFS_Y, -1000, 1000}, {DIJOFS_Z, DEFAULT_AXIS_MIN, DEFAULT_AXIS_MAX}};
    for (const Axis& a : axes) {
        int32_t lo = 0, hi = 0;
        ASSERT_TRUE(NullJoystickAxisRange(0, a.offset, &lo, &hi));
        EXPECT_EQ(lo, a.lMin) << a.offset;
        EXPECT_EQ(hi, a.lMax) << a.offset;
    }
}

TEST_F(Input, AReadThatFailsIsRetriedOnceAfterReacquiring) {
    int joy = NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    NullSetKey(DIK_UP, true);
    JoyState s = Resting();
    s.rgbButtons[0] = 0x80;
    NullSetJoystickState(joy, s);
    const int both = CTRL_UP | CTRL_FIRE;
    struct Case {
        const char* what;
        NullInputCall call;
        // times is how many calls in a row fail. One failed keyboard read is covered by the retry;
        // two use it up and give -1.
        int device, times;
        int word;
    } cases[] = {
        {"keyboard read fails once", NI_GETSTATE, NULL_KEYBOARD, 1, both},
        {"keyboard read fails twice", NI_GETSTATE, NULL_KEYBOARD, 2, -1},
        {"keyboard re-acquire fails", NI_ACQUIRE, NULL_KEYBOARD, 1, both},   // not needed: the read works
        {"joystick read fails once", NI_GETSTATE, 0, 1, both},
    };
    for (const Case& c : cases) {
        NullInputFail(c.call, c.device, 0, c.times);
        EXPECT_EQ(ReadControls(), c.word) << c.what;
        // A count of 0 clears a failure that was not used up, as in the re-acquire case, where the
        // read works and no acquire takes place.
        NullInputFail(c.call, c.device, 0, 0);
        EXPECT_EQ(ReadControls(), both) << "after " << c.what;
    }
}

TEST_F(Input, LosingTheForegroundGivesMinusOneUntilTheDevicesCanBeAcquiredAgain) {
    int joy = NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    NullSetKey(DIK_SPACE, true);
    NullSetInputForeground(false);
    EXPECT_EQ(ReadControls(), -1);
    // Still -1 on the second read: the loss lasts until the foreground is back.
    EXPECT_EQ(ReadControls(), -1);
    NullSetInputForeground(true);
    EXPECT_EQ(ReadControls(), CTRL_EXTRA2) << "re-acquired inside the read";

    // The keyboard cannot be re-acquired: -1 even though the joystick reads fine.
    NullSetInputForeground(false);
    EXPECT_EQ(ReadControls(), -1);
    NullSetInputForeground(true);
    // Fails a single acquire, so this read gives -1 and the next one recovers.
    NullInputFail(NI_ACQUIRE, NULL_KEYBOARD);
    EXPECT_EQ(ReadControls(), -1);
    EXPECT_EQ(ReadControls(), CTRL_EXTRA2);

    // The joystick cannot be re-acquired: it is dropped and the keyboard goes on.
    NullSetInputForeground(false);
    EXPECT_EQ(ReadControls(), -1);
    NullSetInputForeground(true);
    // Unlike the keyboard, a pad that cannot be acquired does not turn the word into -1.
    NullInputFail(NI_ACQUIRE, joy);
    CaptureStderr();
    EXPECT_EQ(ReadControls(), CTRL_EXTRA2);
    GetCapturedStderr();
    EXPECT_EQ(ReadControls(), CTRL_EXTRA2);
}

TEST_F(Input, APadThatCannotBeReadIsDroppedAndTheKeyboardGoesOn) {
    struct Case {
        const char* what;
        NullInputCall call;
        int times;
    } cases[] = {
        {"read fails, and again after the re-acquire", NI_GETSTATE, 2},
        {"read fails and the re-acquire too", NI_GETSTATE, 1},
    };
    for (const Case& c : cases) {
        // Called by hand to give each case a closed and reset input layer, as the framework does
        // once per test.
        SetUp();
        int joy = NullAttachJoystick("Sleepy Pad");
        ASSERT_EQ(Open(), 0);
        JoyState s = Resting();
        s.lX = 1000;
        s.rgbButtons[0] = 0x80;
        NullSetJoystickState(joy, s);
        NullSetKey(DIK_UP, true);
        ASSERT_EQ(ReadControls(), CTRL_UP | CTRL_RIGHT | CTRL_FIRE) << c.what;
        NullInputFail(c.call, joy, 0, c.times);
        // With times 1 the retried read would work, so the acquire before it is made to fail as
        // well; both ways end in the pad being dropped.
        if (c.times == 1) NullInputFail(NI_ACQUIRE, joy);
        CaptureStderr();
        std::vector<int> words;
        for (int tick = 0; tick < 50; ++tick) words.push_back(ReadControls());
        std::string said = GetCapturedStderr();
        // All 50 words, the first included, are the keyboard's: dropping the pad costs no tick and
        // gives no -1.
        EXPECT_EQ(words, std::vector<int>(50, CTRL_UP)) << c.what;
        // Named once, not every tick.
        EXPECT_EQ(said.find("vexmire: warning: the joystick \"Sleepy Pad\" cannot be read"), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(NullLiveInputDevices(), 1) << "the pad was released";
        CloseInput();
    }
}

TEST_F(Input, AnotherAttachedPadTakesOverFromADroppedOne) {
    int first = NullAttachJoystick("First");
    int second = NullAttachJoystick("Second");
    ASSERT_EQ(Open(), 0);
    JoyState s = Resting();
    s.rgbButtons[1] = 0x80;
    NullSetJoystickState(second, s);
    NullInputFail(NI_GETSTATE, first, 0, 2);
    CaptureStderr();
    // The first pad is dropped within this read and the second opened, but its held button first
    // shows in the next read.
    EXPECT_EQ(ReadControls(), 0);
    std::string said = GetCapturedStderr();
    EXPECT_NE(said.find("joystick \"Second\" in use"), std::string::npos) << said;
    EXPECT_EQ(ReadControls(), CTRL_SWITCH);
    // The dropped pad is not taken again in this game, even when it reads fine once more.
    InputDevicesChanged();
    EXPECT_EQ(ReadControls(), CTRL_SWITCH);
}

TEST_F(Input, APadPluggedInMidGameIsReadFromTheNextTick) {
    ASSERT_EQ(Open(), 0);
    NullSetKey(DIK_LCONTROL, true);
    EXPECT_EQ(ReadControls(), CTRL_FIRE);
    int joy = NullAttachJoystick("Late Pad");
    JoyState s = Resting();
    s.lY = -1000;
    NullSetJoystickState(joy, s);
    EXPECT_EQ(ReadControls(), CTRL_FIRE) << "not before the system says a device came";
    CaptureStderr();
    InputDevicesChanged();
    std::string said = GetCapturedStderr();
    // Compares the whole text, so a second message would fail too.
    EXPECT_EQ(said, "vexmire: joystick \"Late Pad\" in use\n");
    EXPECT_EQ(ReadControls(), CTRL_FIRE | CTRL_UP);
    // A second change while a pad is in use keeps it.
    NullAttachJoystick("Another");
    InputDevicesChanged();
    EXPECT_EQ(ReadControls(), CTRL_FIRE | CTRL_UP);
    // After a failed open there is nothing to add a pad to.
    CloseInput();
    NullInputFail(NI_CREATEDEVICE, NULL_KEYBOARD);
    EXPECT_EQ(Open(), -1);
    InputDevicesChanged();
    EXPECT_EQ(ReadControls(), 0);
    EXPECT_EQ(NullLiveInputDevices(), 0);
}

TEST_F(Input, DevicesFollowTheForegroundWindowWhenAsked) {
    NullInputFollowWindows(true);
    ASSERT_NE(GetForegroundWindow(), GameWindow());
    EXPECT_EQ(Open(), -1) << "a foreground keyboard cannot be acquired for a window in the background";
    EXPECT_NE(warning.find("acquire"), std::string::npos) << warning;
}

TEST_F(Input, CloseReleasesInOrderAndIsHarmlessTwice) {
    NullAttachJoystick("Pad");
    ASSERT_EQ(Open(), 0);
    // Empties the call log, so it holds just what CloseInput does; the opened devices stay open.
    NullInputReset();
    CloseInput();
    std::vector<std::pair<NullInputCall, int>> calls;
    for (const NullInputEvent& e : NullInputLog()) calls.push_back({e.call, e.device});
    // Each device is unacquired before its release, the keyboard first, and the input system goes
    // last, after the devices made from it.
    EXPECT_EQ(calls, (std::vector<std::pair<NullInputCall, int>>{{NI_UNACQUIRE, NULL_KEYBOARD},
                                                                   {NI_RELEASEDEVICE, NULL_KEYBOARD},
                                                                   {NI_UNACQUIRE, 0},
                                                                   {NI_RELEASEDEVICE, 0},
                                                                   {NI_RELEASESYSTEM, NULL_NO_DEVICE}}));
    NullInputReset();
    CloseInput();
    // With nothing open, a second close makes no device call at all.
    EXPECT_TRUE(NullInputLog().empty());
    EXPECT_EQ(ReadControls(), 0);
    ASSERT_EQ(Open(), 0) << "input opens again";
}

}  // namespace
