// The SDL input devices: key codes from scancodes, the foreground rule, gamepads and raw joysticks with their dead zone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/input.h"
#include "platform/input_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/window.h"
#include "support/test_system.h"

namespace {

// The address of a static int serves as a window handle that is not null and equals no real
// window. There is no Window behind it, so it is good only for comparing and must not go where a
// window's contents are read.
Window* GameWindow() {
    static int storage;
    return reinterpret_cast<Window*>(&storage);
}

// The last two cases fix the result for a scancode without a key, 0 and the out-of-range 300: both
// give 0 and neither reads past a table.
TEST(SdlKeys, TheGamesKeysHaveTheirKeyCodes) {
    // SDL scancodes are USB usage numbers.
    struct Case {
        int scancode, key;
    } cases[] = {
        {82, DIK_UP},      {81, DIK_DOWN},   {80, DIK_LEFT},   {79, DIK_RIGHT},   {224, DIK_LCONTROL},
        {228, DIK_RCONTROL}, {225, DIK_LSHIFT}, {229, DIK_RSHIFT}, {226, DIK_LMENU}, {230, DIK_RMENU},
        {44, DIK_SPACE},   {41, DIK_ESCAPE}, {4, DIK_A},       {29, DIK_Z},       {30, DIK_1},
        {39, DIK_0},       {40, DIK_RETURN}, {88, DIK_NUMPADENTER}, {96, DIK_NUMPAD8}, {0, 0}, {300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeForScancode(c.scancode), c.key) << "scancode " << c.scancode;
}

// The zone is in ten-thousandths of the way from the middle to an end: 2400 of 32767 is about
// 7864. Travel is then scaled from the zone's edge, not from the middle, so 20000 gives (20000 -
// 7864) / (32767 - 7864) * 1000 = 487 and the value does not jump at the edge. A zone of 10000
// swallows the whole axis, and for a range of 0 to 65535 rest is its middle, 32767.
TEST(SdlAxis, ADeadZoneAroundTheMiddleThenAScaleToTheRange) {
    struct Case {
        int32_t raw;
        uint32_t zone;
        int32_t lMin, lMax, out;
    } cases[] = {
        {0, 2400, -1000, 1000, 0},          {-1, 2400, -1000, 1000, 0},
        {2000, 2400, -1000, 1000, 0},       {-7800, 2400, -1000, 1000, 0},   // drift of a stick at rest
        {32767, 2400, -1000, 1000, 1000},   {-32768, 2400, -1000, 1000, -1000},
        {20000, 2400, -1000, 1000, 487},    {-20000, 2400, -1000, 1000, -487},
        {2000, 0, -1000, 1000, 61},         {32767, 10000, -1000, 1000, 0},
        {32767, 2400, 0, 65535, 65535},     {0, 2400, 0, 65535, 32767},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleAxis(c.raw, -32768, 32767, c.zone, c.lMin, c.lMax), c.out) << c.raw << " zone " << c.zone;
}

// Each test has an input system of its own. The virtual joysticks are detached at the end because
// several tests expect to find exactly one, and a leftover would make two.
class SdlInput : public ::testing::Test {
protected:
    InputSystem* system = nullptr;
    void SetUp() override { ASSERT_EQ(DirectInputCreate(DIRECTINPUT_VERSION, &system), DI_OK) << InputErrorText(); }
    void TearDown() override {
        Release(system);
        SdlDetachVirtualJoysticks();
    }
    std::vector<DeviceInstance> Joysticks() {
        std::vector<DeviceInstance> found;
        // The lambda captures nothing so that it can be passed as a plain callback; the list
        // travels through the void pointer instead. Each instance is copied, because the
        // callback's pointer need not last beyond the call.
        EnumDevices(
            system, DIDEVTYPE_JOYSTICK,
            [](const DeviceInstance* d, void* list) {
                static_cast<std::vector<DeviceInstance>*>(list)->push_back(*d);
                return DIENUM_CONTINUE;
            },
            &found, DIEDFL_ATTACHEDONLY);
        return found;
    }
    // A joystick set up the way the game sets one up, but for the background (no game window here).
    InputDevice* OpenJoystick(const DeviceInstance& instance) {
        InputDevice* d = nullptr;
        EXPECT_EQ(CreateDevice(system, instance.guidInstance, &d), DI_OK) << InputErrorText();
        // The expectation above does not stop the test, so a device that was not created is
        // returned as null and the callers assert on it.
        if (!d) return nullptr;
        // The order matters: the format comes first because the range below names its axis by an
        // offset in that format, and Acquire comes last because an acquired device refuses a new
        // format.
        EXPECT_EQ(SetDataFormat(d, &c_dfDIJoystick), DI_OK);
        EXPECT_EQ(SetCooperativeLevel(d, GameWindow(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        // Sets full deflection to 1000 either way, which is where the values expected by the
        // joystick tests come from. The dead zone is left at its default.
        PropRange range{{sizeof(PropRange), sizeof(PropHeader), DIJOFS_X, DIPH_BYOFFSET}, -1000, 1000};
        EXPECT_EQ(SetProperty(d, DIPROP_RANGE, &range.diph), DI_OK);
        range.diph.dwObj = DIJOFS_Y;
        EXPECT_EQ(SetProperty(d, DIPROP_RANGE, &range.diph), DI_OK);
        EXPECT_EQ(Acquire(d), DI_OK) << InputErrorText();
        return d;
    }
    JoyState Read(InputDevice* d) {
        // Starts zeroed, so that a failed read, which is reported but does not stop the test,
        // compares as zeros and not as stray memory.
        JoyState s{};
        EXPECT_EQ(GetDeviceState(d, sizeof s, &s), DI_OK) << InputErrorText();
        return s;
    }
};

TEST_F(SdlInput, AForegroundKeyboardNeedsTheGameWindowInTheForeground) {
    // The test means something only if the window is not in front, so this is checked before
    // anything else.
    ASSERT_NE(GetForegroundWindow(), GameWindow());
    InputDevice* keyboard = nullptr;
    ASSERT_EQ(CreateDevice(system, GUID_SysKeyboard, &keyboard), DI_OK);
    uint8_t keys[256];
    EXPECT_EQ(GetDeviceState(keyboard, 256, keys), DIERR_INVALIDPARAM) << "no data format yet";
    ASSERT_EQ(SetDataFormat(keyboard, &c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(SetCooperativeLevel(keyboard, GameWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    EXPECT_EQ(Acquire(keyboard), DIERR_OTHERAPPHASPRIO);
    // The refused Acquire must leave the device not acquired, so a read fails too and does not
    // return stale keys.
    EXPECT_EQ(GetDeviceState(keyboard, 256, keys), DIERR_NOTACQUIRED);
    // In the background it reads, and under the dummy video driver no key is held.
    ASSERT_EQ(SetCooperativeLevel(keyboard, GameWindow(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(Acquire(keyboard), DI_OK);
    // The format is fixed while the device is acquired; it has to be given up before another can
    // be set.
    EXPECT_EQ(SetDataFormat(keyboard, &c_dfDIKeyboard), DIERR_ACQUIRED);
    // The size must match the keyboard format's 256 bytes, so a shorter buffer is refused and not
    // partly filled.
    EXPECT_EQ(GetDeviceState(keyboard, 80, keys), DIERR_INVALIDPARAM);
    // Filled with a value that is neither up nor held, so the zeros checked below must have been
    // written by the read.
    for (uint8_t& k : keys) k = 0x55;
    ASSERT_EQ(GetDeviceState(keyboard, 256, keys), DI_OK);
    for (uint8_t k : keys) EXPECT_EQ(k, 0);
}

TEST_F(SdlInput, OpeningInputForAWindowInTheBackgroundFailsWithAWarning) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenInput(GameWindow()), -1);
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("vexmire: warning: no controls: cannot acquire the keyboard"), std::string::npos) << warning;
    // After a failed open, reading the controls gives 0, the same as nothing pressed, so the game
    // can go on without them.
    EXPECT_EQ(ReadControls(), 0);
    CloseInput();
}

TEST_F(SdlInput, AGamepadReadsThroughTheControllerMappingWithItsStickAtRestAsZero) {
    // Six axes, 15 buttons and no hat: the 15 buttons match the list of names below, so each can
    // be set by its SDL number.
    int pad = SdlAttachVirtualJoystick(true, 6, 15, 0);
    ASSERT_GE(pad, 0);
    ASSERT_TRUE(SdlVirtualIsGamepad(pad));
    std::vector<DeviceInstance> found = Joysticks();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].dwDevType, DIDEVTYPE_JOYSTICK);
    InputDevice* d = OpenJoystick(found[0]);
    ASSERT_NE(d, nullptr);

    // Virtual gamepad: axes and buttons in SDL's game-controller order.
    enum { LEFTX, LEFTY };
    // These are positions on the SDL side. The numbers in held are JoyState's, and the two orders
    // differ: LSHOULDER is 9 here but is read as button 4, and START is 6 but is read as 7.
    enum { A, B, X, Y, BACK, GUIDE, START, LSTICK, RSTICK, LSHOULDER, RSHOULDER, DUP, DDOWN, DLEFT, DRIGHT };
    struct Case {
        int x, y;
        std::vector<int> buttons;
        int32_t lX, lY;
        std::vector<int> held;   // JoyState buttons expected held
    } cases[] = {
        {0, 0, {}, 0, 0, {}},
        {1500, -2500, {}, 0, 0, {}},   // drift inside the dead zone
        {32767, 0, {}, 1000, 0, {}},
        {-32768, 32767, {}, -1000, 1000, {}},
        {0, 0, {A}, 0, 0, {0}},
        {0, 0, {B, Y}, 0, 0, {1, 3}},
        {0, 0, {X}, 0, 0, {2}},
        {0, 0, {LSHOULDER, START}, 0, 0, {4, 7}},
        {0, 0, {DLEFT, DUP}, -1000, -1000, {}},   // the d-pad steers while the stick rests
        {20000, 0, {DLEFT}, 487, 0, {}},          // and the stick wins when it is moved
    };
    // Both axes and all 15 buttons are set anew for each case, so nothing held in one leaks into
    // the next.
    for (const Case& c : cases) {
        SdlSetVirtualAxis(pad, LEFTX, c.x);
        SdlSetVirtualAxis(pad, LEFTY, c.y);
        for (int b = 0; b < 15; ++b)
            SdlSetVirtualButton(pad, b, std::find(c.buttons.begin(), c.buttons.end(), b) != c.buttons.end());
        JoyState s = Read(d);
        EXPECT_EQ(s.lX, c.lX) << c.x;
        EXPECT_EQ(s.lY, c.lY) << c.y;
        // 0x80 is DirectInput's mark for a held button. All eight are compared, so a press that
        // shows up under a second number fails as well.
        for (int b = 0; b < 8; ++b) {
            bool expected = std::find(c.held.begin(), c.held.end(), b) != c.held.end();
            EXPECT_EQ(s.rgbButtons[b], expected ? 0x80 : 0) << "button " << b;
        }
    }
    // The last case left DLEFT held, so left, right and down are now all pressed. The expected
    // 13500 is 135 degrees in hundredths, down and right, which means that right wins over left.
    SdlSetVirtualButton(pad, DDOWN, true);
    SdlSetVirtualButton(pad, DRIGHT, true);
    SdlSetVirtualAxis(pad, LEFTX, 0);
    EXPECT_EQ(Read(d).rgdwPOV[0], 13500u);
}

// Without a controller mapping the numbers pass straight through: axes 0 and 1 are X and Y, and
// button 3 is read as button 3.
TEST_F(SdlInput, AnyOtherJoystickIsReadRaw) {
    int stick = SdlAttachVirtualJoystick(false, 2, 6, 1);
    ASSERT_GE(stick, 0);
    ASSERT_FALSE(SdlVirtualIsGamepad(stick));
    std::vector<DeviceInstance> found = Joysticks();
    ASSERT_EQ(found.size(), 1u);
    InputDevice* d = OpenJoystick(found[0]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Read(d).lX, 0);
    // -3000 lies inside the default dead zone of about 7864 and must read as 0, while the full
    // deflection on the other axis reads as 1000.
    SdlSetVirtualAxis(stick, 0, -3000);
    SdlSetVirtualAxis(stick, 1, 32767);
    SdlSetVirtualButton(stick, 0, true);
    SdlSetVirtualButton(stick, 3, true);
    JoyState s = Read(d);
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.lY, 1000);
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);
    EXPECT_EQ(s.rgbButtons[3], 0x80);
    // The axis goes back to the middle first, so that the -1000 below can come only from the hat.
    SdlSetVirtualAxis(stick, 1, 0);
    SdlSetVirtualHat(stick, 0, true, false, false, false);
    s = Read(d);
    EXPECT_EQ(s.lY, -1000) << "the hat steers like the stick";
    // A hat angle of 0 means straight up, not centred.
    EXPECT_EQ(s.rgdwPOV[0], 0u);
    // A custom dead zone of nothing lets small movements through.
    Unacquire(d);
    // DIPH_DEVICE with object 0 addresses the whole device, so this one call changes the zone of
    // both axes.
    PropDword zone{{sizeof(PropDword), sizeof(PropHeader), 0, DIPH_DEVICE}, 0};
    ASSERT_EQ(SetProperty(d, DIPROP_DEADZONE, &zone.diph), DI_OK);
    ASSERT_EQ(Acquire(d), DI_OK);
    // The hat is let go so that it cannot steer. Axis 0 still stands at the -3000 set earlier,
    // which without a zone scales to about -91.
    SdlSetVirtualHat(stick, 0, false, false, false, false);
    EXPECT_LT(Read(d).lX, 0);
}

// Losing the pad must show at each step: the open device reports lost input, it cannot be acquired
// again, the list is empty, and the identifier found earlier no longer opens a device.
TEST_F(SdlInput, AJoystickThatGoesAwayCannotBeReadOrAcquired) {
    ASSERT_GE(SdlAttachVirtualJoystick(true, 6, 15, 0), 0);
    std::vector<DeviceInstance> found = Joysticks();
    ASSERT_EQ(found.size(), 1u);
    InputDevice* d = OpenJoystick(found[0]);
    ASSERT_NE(d, nullptr);
    SdlDetachVirtualJoysticks();
    JoyState s{};
    EXPECT_EQ(GetDeviceState(d, sizeof s, &s), DIERR_INPUTLOST);
    EXPECT_NE(Acquire(d), DI_OK);
    EXPECT_TRUE(Joysticks().empty());
    InputDevice* again = nullptr;
    EXPECT_EQ(CreateDevice(system, found[0].guidInstance, &again), DIERR_DEVICENOTREG);
}

// A game window in the foreground, whose procedure passes device changes on to the game's input,
// as the game window does.
class SdlHotPlug : public ::testing::Test {
protected:
    // Static so that it can serve as a plain window procedure. It has no fixture object to work
    // with, which is why the list it records into is static as well.
    static intptr_t Proc(Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        if (message == WM_DEVICECHANGE) {
            changes.push_back(wParam);
            InputDevicesChanged();
            return 0;
        }
        return DefWindowProc(w, message, wParam, lParam);
    }
    void SetUp() override {
        // The dummy video driver never gives a window SDL's keyboard focus, without which SDL
        // ignores presses on joysticks; a focused window on a real desktop has it.
        SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        // The list is shared by all tests of this fixture, so it still holds the previous test's
        // changes until it is cleared.
        changes.clear();
        WindowClass wc{};
        wc.windowProc = Proc;
        wc.className = "hot plug test";
        wc.background = BLACK_BRUSH;
        RegisterClass(&wc);
        window = CreateWindowEx(0, "hot plug test", "hot plug", WS_POPUP, 0, 0, 640, 480, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        // The focus change is only queued here; it takes the Pump below to deliver it, and only
        // then can the window be in the foreground, as OpenInput needs it to be.
        SdlPushFocus(window, true);
        Pump();
        ASSERT_EQ(GetForegroundWindow(), window);
    }
    // Input is closed while its window and pads still exist. The last Pump clears the messages
    // left by detaching and destroying, so that the next test does not receive them.
    void TearDown() override {
        CloseInput();
        SdlDetachVirtualJoysticks();
        DestroyWindow(window);
        Pump();
    }
    // Stops when the queue is empty, or after 200 messages, so a queue that keeps refilling cannot
    // hang the test.
    static void Pump() {
        Message m;
        for (int i = 0; i < 200 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    }
    Window* window = nullptr;
    static inline std::vector<uintptr_t> changes;
};

TEST_F(SdlHotPlug, APadPluggedInIsTakenAndOneUnpluggedIsDroppedWhileTheKeyboardGoesOn) {
    ASSERT_EQ(OpenInput(window), 0);
    EXPECT_EQ(ReadControls(), 0);
    ::testing::internal::CaptureStderr();
    int pad = SdlAttachVirtualJoystick(true, 6, 15, 0);
    ASSERT_GE(pad, 0);
    // Delivers the arrival message to Proc, which calls InputDevicesChanged; the pad is taken up
    // there, not by a later ReadControls.
    Pump();
    SdlSetVirtualButton(pad, 0, true);   // A: fire
    std::string taken = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::find(changes.begin(), changes.end(), DBT_DEVICEARRIVAL), changes.end());
    EXPECT_NE(taken.find("in use"), std::string::npos) << taken;
    // Compared for equality, so the new pad may add fire and nothing else.
    EXPECT_EQ(ReadControls(), CTRL_FIRE);

    ::testing::internal::CaptureStderr();
    SdlDetachVirtualJoysticks();
    Pump();
    std::vector<int> words;
    // Reads many times after the loss, so that the single line break expected below proves one
    // warning in all and not one per read.
    for (int tick = 0; tick < 20; ++tick) words.push_back(ReadControls());
    std::string dropped = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::find(changes.begin(), changes.end(), DBT_DEVICEREMOVECOMPLETE), changes.end());
    EXPECT_EQ(words, std::vector<int>(20, 0)) << "the keyboard's word, not -1";
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), '\n'), 1) << dropped;
    EXPECT_NE(dropped.find("cannot be read"), std::string::npos) << dropped;
}

// SDL's key and button state shows a press released before the next read up again: the press is
// taken from SDL's events as they come, and the next read holds it, once.
TEST_F(SdlHotPlug, AKeyOrPadButtonTappedBetweenTwoReadsIsHeldForTheNextOne) {
    ASSERT_EQ(OpenInput(window), 0);
    EXPECT_EQ(ReadControls(), 0);
    // Both events are queued before the Pump, so by the time the controls are read the key is
    // already up and only the recorded press can report it.
    SdlPushKey(window, "Left Ctrl", true);
    SdlPushKey(window, "Left Ctrl", false);
    Pump();
    EXPECT_EQ(ReadControls(), CTRL_FIRE) << "the tap of Ctrl was lost";
    // The first read uses up the recorded tap; if it stayed set, one tap would fire again and
    // again.
    EXPECT_EQ(ReadControls(), 0) << "the tap counts once";

    ::testing::internal::CaptureStderr();
    int pad = SdlAttachVirtualJoystick(true, 6, 15, 0);
    ASSERT_GE(pad, 0);
    Pump();
    ::testing::internal::GetCapturedStderr();
    // A read with the pad in use and nothing pressed, so that the switch seen below can come only
    // from the tap.
    EXPECT_EQ(ReadControls(), 0);
    SdlSetVirtualButton(pad, 1, true);   // B: switch
    // A virtual button is a state that SDL turns into events only when it updates its joysticks.
    // Without a Pump between press and release the state would be back where it began, and no
    // event would ever come.
    Pump();
    SdlSetVirtualButton(pad, 1, false);
    Pump();
    EXPECT_EQ(ReadControls(), CTRL_SWITCH) << "the tap of the pad's B was lost";
    EXPECT_EQ(ReadControls(), 0);
}

}  // namespace

namespace {

// A joystick SDL knows no mapping for gets its line from the file, this system's (written as
// community files write them, without the name's checksum); 25,000 lines for pads not attached are
// kept but not handed to SDL; a line that is no mapping gives one warning. The file is read once:
// removed after the first game, the next game (SDL's game-controller support started anew) still
// gets the pad's mapping.
TEST(SdlGamepadMappings, TheFileIsReadOnceAndEachPadGetsItsOwnLine) {
    const std::string folder = MakeTempFolder("vx-mappings-");
    const std::string path = folder + "/gamecontrollerdb.txt";
    int stick = SdlAttachVirtualJoystick(false, 2, 6, 0);
    ASSERT_GE(stick, 0);
    ASSERT_FALSE(SdlVirtualIsGamepad(stick));
    const std::string guid = SdlVirtualGuid(stick);
    ASSERT_EQ(guid.size(), 32u);
    // The pad must be unknown beforehand, or finding a mapping later would prove nothing about the
    // file.
    ASSERT_FALSE(SdlKnowsGamepadMapping(guid.c_str()));
    std::string written = guid;
    // Blanks digits 4 to 7, the checksum field: 03001234... becomes 03000000.... The file's line
    // therefore differs from the attached pad's own GUID and has to be matched without the
    // checksum.
    written.replace(4, 4, "0000");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // This line and the next end in CR LF and the rest in LF alone, so both endings have to be
    // read. A comment is skipped without being counted as a bad line.
    std::fprintf(f, "# pads of our own\r\n");
    std::fprintf(f, "this line is no mapping\r\n");
    // The GUID is 8 fixed digits, 8 for i and 16 zeros, which makes the 32 needed and gives each
    // pad its own. The one for i = 1 is looked up below as an example of a pad that is not
    // attached.
    for (int i = 0; i < 25000; ++i)
        std::fprintf(f, "03000000%08x0000000000000000,Pad %d,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n", i, i);
    // Same GUID but another platform, and placed before the right line, so taking the first match
    // without looking at the platform would pick the wrong mapping.
    std::fprintf(f, "%s,Windows Pad,a:b1,b:b0,leftx:a0,lefty:a1,platform:Windows,\n", written.c_str());
    std::fprintf(f, "%s,Odd Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n", written.c_str());
    std::fclose(f);
    // Set before the input system is created, because the mappings are read while it starts.
    SetGamepadMappingsFile(path.c_str());
    testing::internal::CaptureStderr();
    InputSystem* system = nullptr;
    ASSERT_EQ(DirectInputCreate(DIRECTINPUT_VERSION, &system), DI_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(SdlGamepadMappingFor(guid.c_str()).find(",Odd Pad,"), std::string::npos)
        << "this system's line: " << SdlGamepadMappingFor(guid.c_str());
    EXPECT_FALSE(SdlKnowsGamepadMapping("03000000000000010000000000000000")) << "a pad not attached";
    EXPECT_NE(err.find(path + ": 1 line (the first: line 2) is no gamepad mapping, left out"), std::string::npos) << err;
    Release(system);
    SdlDetachVirtualJoysticks();

    // The next game: SDL's game-controller support started again, the file gone.
    std::remove(path.c_str());
    // Attached with the same axes and buttons as before, so that it has the same GUID, which the
    // check below looks up.
    stick = SdlAttachVirtualJoystick(false, 2, 6, 0);
    ASSERT_GE(stick, 0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(DirectInputCreate(DIRECTINPUT_VERSION, &system), DI_OK);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SdlKnowsGamepadMapping(guid.c_str())) << "the kept mapping was not given again";
    EXPECT_EQ(err, "") << "read once: no second warning";
    Release(system);
    SdlDetachVirtualJoysticks();
    SetGamepadMappingsFile("");
    // rmdir removes only an empty folder; the mappings file in it is already gone by now.
    rmdir(folder.c_str());
}

// Opening a FIFO for reading normally blocks until something opens it for writing, and here
// nothing does. The kind of file therefore has to be found out without such a wait.
TEST(SdlGamepadMappings, APipeInThePlaceOfTheFileIsRefusedWithoutWaiting) {
    std::string folder = MakeTempFolder("vx-mappings-");
    std::string path = folder + "/gamecontrollerdb.txt";
    ASSERT_TRUE(MakeNamedPipe(path));
    SetGamepadMappingsFile(path.c_str());
    testing::internal::CaptureStderr();
    SetHangAlarm(20);   // a reader that waits for a writer ends the run: a failure, not a frozen Start
    InputSystem* system = nullptr;
    // A mappings file that cannot be used costs only the mappings; the input system must still be
    // created.
    EXPECT_EQ(DirectInputCreate(DIRECTINPUT_VERSION, &system), DI_OK);
    // The alarm is switched off as soon as the call returns, so that it cannot end a later test.
    SetHangAlarm(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path + " is a named pipe (FIFO), not a file; no gamepad mappings read"), std::string::npos) << err;
    Release(system);
    SetGamepadMappingsFile("");
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// A missing file is reported in one warning and is no error: creation still gives DI_OK, so
// devices that need no mapping stay available.
TEST(SdlGamepadMappings, AFileSdlCannotUseGivesAWarningAndTheKeyboardStillWorks) {
    SetGamepadMappingsFile("/no/such/gamecontrollerdb.txt");
    testing::internal::CaptureStderr();
    InputSystem* system = nullptr;
    EXPECT_EQ(DirectInputCreate(DIRECTINPUT_VERSION, &system), DI_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no gamepad mappings read"), std::string::npos) << err;
    Release(system);
    SetGamepadMappingsFile("");
}

}  // namespace
