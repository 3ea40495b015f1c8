// Bound controls through the headless input devices: the default keys and buttons give the
// original control bits, and remapped ones give the same bits from other keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "device/input.h"
#include "platform/null/null_input.h"
#include "support/test_system.h"

namespace {

// The address of a static int, so the pointer is non-null and stays valid for the whole run,
// though no Window object stands behind it. Use it just where the window is passed along and not
// read.
Window* GameWindow() {
    static int storage;
    return reinterpret_cast<Window*>(&storage);
}

class BoundControls : public ::testing::Test {
protected:
    // Input is closed before the null devices are reset, so a test does not start with devices
    // that another one opened.
    void SetUp() override {
        CloseInput();
        NullInputReset();
        folder = MakeTempFolder("vx-controls-");
    }
    // Settings and bindings outlive a test. ApplySettings has to follow ResetSettings, or the last
    // test's remapped keys would stay in force.
    void TearDown() override {
        CloseInput();
        ResetSettings();
        ApplySettings();
        std::filesystem::remove_all(folder);
    }
    // Loads a settings file of `text`, applies it and opens the devices.
    void Use(const std::string& text) {
        std::string path = folder + "/vexmire.ini";
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before LoadSettings reads it.
        std::ofstream(path) << text;
        LoadSettings(path.c_str());
        ApplySettings();
        // A failed ASSERT here returns from Use alone; the test that called it goes on.
        ASSERT_EQ(OpenInput(GameWindow()), 0);
    }
    // Gives the whole control word while this key is down, then lets the key up so the next call
    // starts from an empty keyboard.
    int With(int key) {
        NullSetKey(key, true);
        int word = ReadControls();
        NullSetKey(key, false);
        return word;
    }
    std::string folder;
};

// `bits` is the entire word expected, so 0 says the key must give nothing.
struct KeyBit {
    int key;
    int bits;
};

// The original game's fixed keys, written out here rather than taken from the defaults the code
// holds: every key of the keyboard gives its bits, and every key not listed (the window's own keys
// among them) none.
TEST_F(BoundControls, DefaultKeysGiveTheOriginalBitsAndEveryOtherKeyNone) {
    Use("");
    const KeyBit original[] = {
        {DIK_UP, CTRL_UP}, {DIK_DOWN, CTRL_DOWN}, {DIK_LEFT, CTRL_LEFT}, {DIK_RIGHT, CTRL_RIGHT},
        {DIK_LCONTROL, CTRL_FIRE}, {DIK_RCONTROL, CTRL_FIRE}, {DIK_LSHIFT, CTRL_SWITCH}, {DIK_RSHIFT, CTRL_SWITCH},
        {DIK_LMENU, CTRL_EXTRA1}, {DIK_RMENU, CTRL_EXTRA1}, {DIK_SPACE, CTRL_EXTRA2},
    };
    for (int key = 0; key < 256; ++key) {
        int expected = 0;
        for (const KeyBit& k : original)
            if (k.key == key) expected = k.bits;
        EXPECT_EQ(With(key), expected) << "key 0x" << std::hex << key;
    }
    EXPECT_EQ(ReadControls(), 0);
}

TEST_F(BoundControls, RemappedKeysGiveTheBitsInstead) {
    // `left` gets two keys and both must work. `extra2` is emptied so that Space gives fire alone,
    // and `down` is not mentioned, so it keeps its default.
    Use("[keys]\nfire = Space\nup = W\nleft = A, Left\nswitch = none\nextra2 = none\n");
    const KeyBit cases[] = {
        {DIK_SPACE, CTRL_FIRE}, {DIK_LCONTROL, 0}, {DIK_W, CTRL_UP}, {DIK_UP, 0}, {DIK_A, CTRL_LEFT},
        {DIK_LEFT, CTRL_LEFT}, {DIK_LSHIFT, 0}, {DIK_DOWN, CTRL_DOWN},
    };
    for (const KeyBit& c : cases) EXPECT_EQ(With(c.key), c.bits) << "key 0x" << std::hex << c.key;
}

TEST_F(BoundControls, GamepadButtonsFollowTheirSettings) {
    int pad = NullAttachJoystick("pad");
    struct Case {
        const char* settingsText;
        int button;
        int bits;
    } cases[] = {
        {"", 0, CTRL_FIRE}, {"", 1, CTRL_SWITCH}, {"", 2, CTRL_EXTRA1}, {"", 3, CTRL_EXTRA2}, {"", 4, 0},
        {"[gamepad]\nfire = 5, a\n", 5, CTRL_FIRE}, {"[gamepad]\nfire = 5, a\n", 0, CTRL_FIRE},
        {"[gamepad]\nswitch = none\n", 1, 0},
    };
    // Input is closed in each round because Use opens it again with that round's settings.
    for (const Case& c : cases) {
        CloseInput();
        Use(c.settingsText);
        JoyState s{};
        // 0xFFFFFFFF is a centred hat in DirectInput; the zero left by `JoyState s{}` would mean
        // pushed up and could add a direction to the word.
        for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
        // The high bit marks a button as held.
        s.rgbButtons[c.button] = 0x80;
        NullSetJoystickState(pad, s);
        EXPECT_EQ(ReadControls(), c.bits) << c.settingsText << " button " << c.button;
        NullSetJoystickState(pad, JoyState{});
    }
}

TEST(ControlBindingsGuard, CodesOutsideTheDeviceStatesAreLeftOut) {
    ControlBindings b;
    // Key states have indexes 0 to 255, so the first three codes must be dropped while Space in
    // the same list still fires. Buttons run from 0 to 31, so none of the three below is usable.
    b.keys[4] = {-1, 256, 100000, DIK_SPACE};
    b.buttons[4] = {-5, 32, 1000};
    SetControlBindings(b);
    ControlBindings fixed = DefaultControlBindings();
    CloseInput();
    NullInputReset();
    ASSERT_EQ(OpenInput(GameWindow()), 0);
    NullSetKey(DIK_SPACE, true);
    EXPECT_EQ(ReadControls(), CTRL_FIRE);
    CloseInput();
    SetControlBindings(fixed);
}

}  // namespace

namespace {

TEST_F(BoundControls, AChosenDeadZoneIsGivenToThePadAndTheDefaultLeavesItsOwn) {
    NullAttachJoystick("pad");
    // 24 is the default, so writing it out still gives two calls; 50 adds the third.
    struct Case {
        const char* settingsText;
        int properties;   // SetProperty calls on the pad: the two ranges, and the dead zone when chosen
    } cases[] = {{"", 2}, {"[gamepad]\ndead_zone = 24\n", 2}, {"[gamepad]\ndead_zone = 50\n", 3}};
    for (const Case& c : cases) {
        CloseInput();
        NullInputReset();
        NullAttachJoystick("pad");
        Use(c.settingsText);
        int properties = 0;
        for (const NullInputEvent& e : NullInputLog())
            if (e.call == NI_SETPROPERTY && e.device == 0) ++properties;
        EXPECT_EQ(properties, c.properties) << c.settingsText;
    }
}

}  // namespace

namespace {

TEST_F(BoundControls, PadButtonsAreReadAgainAfterASwitchAway) {
    int pad = NullAttachJoystick("pad");
    Use("");
    JoyState s{};
    for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    s.rgbButtons[7] = 0x80;
    NullSetJoystickState(pad, s);
    EXPECT_EQ(ReadJoystickButtons(), 1u << 7);
    // The pad's state is not touched again: button 7 stays held, reads as 0 in the background and
    // must come back as bit 7 (128).
    NullSetInputForeground(false);
    EXPECT_EQ(ReadJoystickButtons(), 0u);
    NullSetInputForeground(true);
    EXPECT_EQ(ReadJoystickButtons(), 1u << 7) << "the pad was not acquired again";
}

}  // namespace
