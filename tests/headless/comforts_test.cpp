// The game window's own keys on the real game, headless: pause, screenshots, the volume keys, and
// the rumble of a hit.
#include <gmock/gmock.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/game_keys.h"
#include "app/play/game_summary.h"
#include "app/settings/options_screen.h"
#include "app/settings/options_window.h"
#include "app/play/pause.h"
#include "app/play/pause_screens.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "device/input.h"
#include "device/sound.h"
#include "device/touch_controls.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "headless_fixture.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/present_options.h"
#include "platform/touch_input.h"
#include "platform/video.h"
#include "render/font.h"
#include "render/light.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

using Frame = std::vector<uint8_t>;

// Plays the real game on the null platform, where time moves only as Frames advances the clock.
// Keys reach the game either through HandleGameKey directly or as window events sent by Press, and
// results are read from the shown picture, the game state and the null devices' records.
class GameKeys : public HeadlessGameTest {
protected:
    GameKeys() : HeadlessGameTest("vx-keys-", 1234) {}
    void TearDown() override {
        // Unset so that later tests do not send their screenshots to this test's folder.
        SetEnvironment("XDG_PICTURES_DIR", nullptr);
        HeadlessGameTest::TearDown();
    }
    // Stands in for the program's loop. The clock moves before the frame is made, and the pause is
    // asked about in each pass, since a paused game must be drawn by ShowPausedFrame and must not
    // reach RunFrame, which would run ticks. With ms at 0 the frame is drawn again without any new
    // time to play.
    static void Frames(int count, uint32_t ms) {
        for (int i = 0; i < count; ++i) {
            AdvanceNullClock(ms);
            if (GamePaused()) ShowPausedFrame(FrontSurface, BackSurface);
            else RunFrame(FrontSurface, BackSurface);
        }
    }
};

TEST_F(GameKeys, PauseStopsTheTicksHoldsTheSoundsAndShowsTheDarkenedFrame) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(60, 16);   // the music's first phrase is playing by now
    SoundBuffer* music = GetSoundSlotBuffer(SND_MUSIC1);
    ASSERT_NE(music, nullptr);
    const Frame before = Shown();
    // A full copy, not a reference, so that the counters can be compared after the paused passes.
    const GameState stateBefore = gameState;
    uint32_t playBefore = 0, write = 0;
    GetCurrentPosition(music, &playBefore, &write);

    EXPECT_TRUE(HandleGameKey(DIK_P, false));
    ASSERT_TRUE(GamePaused());
    EXPECT_TRUE(NullSoundDevicePaused());
    // Counted after the pause has begun, so any later increase comes from the paused passes.
    size_t plays = NullAudioPlays().size();
    // One pass is needed to put up the paused picture; only then is there something to compare the
    // next 300 passes (4800 ms) with.
    Frames(1, 16);
    const Frame paused = Shown();
    Frames(300, 16);   // five seconds
    EXPECT_EQ(Shown(), paused) << "the paused picture changes";
    EXPECT_EQ(gameState.logicClock, stateBefore.logicClock) << "a tick ran while paused";
    EXPECT_EQ(gameState.musicCountdown, stateBefore.musicCountdown);
    EXPECT_EQ(gameState.cameraX, stateBefore.cameraX);
    EXPECT_EQ(NullAudioPlays().size(), plays) << "a sound started while paused";
    uint32_t playPaused = 0;
    GetCurrentPosition(music, &playPaused, &write);
    EXPECT_EQ(playPaused, playBefore) << "the music went on while paused";

    // The frozen frame through the shadow table, with PAUSED centred on it, one short line under it
    // naming the options keys, and nothing else changed.
    ASSERT_EQ(paused.size(), before.size());
    // The edges start inside out, left at 640 and right at 0, so the first pixel found sets all
    // four. A box that stays empty is caught by its text count.
    struct Box {
        int text = 0, left = 640, right = 0, top = 480, bottom = 0;
    } word, hint;   // PAUSED's rows, and those below
    for (size_t i = 0; i < paused.size(); ++i) {
        // A pixel that is only darkened equals its old index looked up in ShadowRemap; whatever
        // differs from that belongs to the text.
        if (paused[i] == ShadowRemap[before[i]]) continue;
        int x = int(i % 640), y = int(i / 640);
        // PAUSED is centred on row 240, so its rows end about half a font height below that. The 4
        // rows of slack put the dividing line in the gap before the hint.
        Box& b = y < 240 + FONT_HEIGHT / 2 + 4 ? word : hint;
        ++b.text;
        b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
    EXPECT_GT(word.text, 100) << "no PAUSED on the picture";
    EXPECT_NEAR((word.left + word.right) / 2, 320, 4);
    EXPECT_NEAR((word.top + word.bottom) / 2, 240, 6);
    EXPECT_LT(word.bottom - word.top, 24) << "more changed than one line of text";
    EXPECT_GT(hint.text, 50) << "no line under PAUSED";
    EXPECT_NEAR((hint.left + hint.right) / 2, 320, 4);
    EXPECT_LT(hint.bottom - hint.top, 24) << "more than one line under PAUSED";
    EXPECT_LT(hint.top - word.bottom, 24) << "the line is not right under PAUSED";
    EXPECT_LT(hint.right - hint.left, 320) << "the line under PAUSED is not short";

    // Switched away and back while paused: the lost display memory is repaired, the picture the same.
    WindowFocusEvent(gameWindow, false);
    // Losing the focus loses the surfaces' memory, and the next pass after the return must have
    // restored and repainted it.
    EXPECT_EQ(IsLost(BackSurface), DDERR_SURFACELOST);
    WindowFocusEvent(gameWindow, true);
    Frames(1, 16);
    EXPECT_EQ(IsLost(BackSurface), DD_OK);
    EXPECT_EQ(Shown(), paused) << "the paused picture after switching back";
    // Getting the focus back does not end the pause; the player has to do that with a key.
    EXPECT_TRUE(GamePaused());

    // Resumed: the sounds go on from where they stood, and the time paused is not caught up.
    EXPECT_TRUE(HandleGameKey(DIK_PAUSE, false));
    EXPECT_FALSE(GamePaused());
    EXPECT_FALSE(NullSoundDevicePaused());
    uint32_t playResumed = 0;
    GetCurrentPosition(music, &playResumed, &write);
    EXPECT_EQ(playResumed, playBefore);
    Frames(1, 16);
    // The one pass of 16 ms since the resume may take up to 2 off the countdown; the seconds spent
    // paused must take nothing.
    EXPECT_GE(gameState.musicCountdown, stateBefore.musicCountdown - 2) << "the paused time was caught up";
}

TEST_F(GameKeys, AHeldPauseKeyTogglesOnceAndTheGameEndingForgetsThePause) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(5, 16);
    EXPECT_TRUE(HandleGameKey(DIK_P, false));
    // The repeats are still reported as handled but do not toggle. Had each counted, the six
    // events together would have left the game running.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(HandleGameKey(DIK_P, true));   // auto-repeat
    EXPECT_TRUE(GamePaused());
    // Destroying the window ends the game, and the pause and the hold on the sounds have to go
    // with it, or the next game would start frozen and silent. The pointer is cleared by hand so
    // that nothing after this uses the destroyed window.
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    EXPECT_FALSE(GamePaused());
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    EXPECT_FALSE(GamePaused());
    EXPECT_FALSE(NullSoundDevicePaused());
}

// Fire and a weapon change pressed while paused do not act when the game goes on; held through the
// end of the pause they act only once pressed again. Either way by the pause key and by switching back.
TEST_F(GameKeys, PressesMadeDuringAPauseDoNotActWhenItEnds) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(5, 16);
    // Down and up with no frame between, so the key is already up when the game next looks; only a
    // remembered press could make it act.
    auto tap = [](int key) {
        NullSetKey(key, true);
        NullSetKey(key, false);
    };
    const int ammo = gameState.ammo[gameState.weapon], weapon = gameState.weapon;
    // The first round pauses with the key, the second by taking the focus away. Both end with the
    // Pause key, since the return of the focus leaves the game paused.
    for (bool byKey : {true, false}) {
        if (byKey) ASSERT_TRUE(HandleGameKey(DIK_PAUSE, false));
        else WindowFocusEvent(gameWindow, false);
        ASSERT_TRUE(GamePaused());
        Frames(3, 16);
        tap(DIK_LCONTROL);
        tap(DIK_LSHIFT);
        Frames(3, 16);
        if (!byKey) WindowFocusEvent(gameWindow, true);
        ASSERT_TRUE(HandleGameKey(DIK_PAUSE, false));
        ASSERT_FALSE(GamePaused());
        // Ten passes, 160 ms, give a remembered press time to act before the checks.
        Frames(10, 16);
        EXPECT_EQ(gameState.ammo[gameState.weapon], ammo) << (byKey ? "pause key" : "switched away") << ": fired";
        EXPECT_EQ(gameState.weapon, weapon) << (byKey ? "pause key" : "switched away") << ": weapon changed";
    }
    // Held through the end of the pause: nothing until released and pressed again.
    ASSERT_TRUE(HandleGameKey(DIK_PAUSE, false));
    // This press begins during the pause and is still down when it ends, so here the key's state,
    // not just a remembered press, has to be ignored.
    NullSetKey(DIK_LCONTROL, true);
    ASSERT_TRUE(HandleGameKey(DIK_PAUSE, false));
    Frames(10, 16);
    EXPECT_EQ(gameState.ammo[gameState.weapon], ammo) << "a fire key held through the pause fired";
    NullSetKey(DIK_LCONTROL, false);
    // The game must see the key up for a while before the next press can count as a new one.
    Frames(2, 16);
    NullSetKey(DIK_LCONTROL, true);
    Frames(2, 16);
    EXPECT_EQ(gameState.ammo[gameState.weapon], ammo - 1) << "pressed again after the pause, fire did not fire";
    NullSetKey(DIK_LCONTROL, false);
}

// Everything of the game a redraw could touch: the state, every object and the depth list.
struct GameSnapshot {
    // The game's memory as one run of bytes, in the order Take adds it; two snapshots compare
    // equal only if every byte does.
    std::vector<uint8_t> bytes;
    static GameSnapshot Take() {
        GameSnapshot s;
        auto add = [&s](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            s.bytes.insert(s.bytes.end(), b, b + n);
        };
        add(&gameState, sizeof gameState);
        // Empty slots add nothing, so an object made or freed in between also changes the length.
        for (GameObject* o : ObjectPool)
            if (o) add(o, sizeof *o);
        // The whole array goes in, entries past depthCount included, so a redraw that merely
        // writes there is noticed too.
        add(DepthList, sizeof DepthList);
        add(&depthCount, sizeof depthCount);
        return s;
    }
    bool operator==(const GameSnapshot& other) const { return bytes == other.bytes; }
};

TEST_F(GameKeys, PausingWhileTheRobotBlinksShowsItAndLeavesTheGameAsItWas) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    // The first seconds of a game the robot blinks: play on to a frame that showed it hidden.
    int frames = 0;
    // Steps of 10 ms, up to 300 of them, stop on a frame that has just been drawn without the
    // robot. The limit keeps the test from hanging if it never blinks.
    do {
        Frames(1, 10);
    } while (!RobotBlinkedOut(playerObject) && ++frames < 300);
    ASSERT_TRUE(RobotBlinkedOut(playerObject)) << "the robot never blinked out";
    const Frame hidden = Shown();
    const GameSnapshot before = GameSnapshot::Take();
    // World position less the camera gives the robot's place on the screen, needed to look at its
    // pixels.
    const int robotX = playerObject->x - gameState.cameraX, robotY = playerObject->y - gameState.cameraY;
    const int robotW = playerObject->width, robotH = playerObject->height;

    ASSERT_TRUE(HandleGameKey(DIK_P, false));
    Frames(3, 16);
    const Frame paused = Shown();
    ASSERT_EQ(paused.size(), hidden.size());
    // Inside the robot's box the paused picture is not just the hidden frame darkened.
    int differing = 0;
    // The box is cut to the 640 x 480 picture so that a robot partly off the edge does not lead to
    // reads outside it.
    for (int y = std::max(robotY, 0); y < std::min(robotY + robotH, 480); ++y)
        for (int x = std::max(robotX, 0); x < std::min(robotX + robotW, 640); ++x)
            if (paused[size_t(y) * 640 + x] != ShadowRemap[hidden[size_t(y) * 640 + x]]) ++differing;
    // An eighth of the box must differ: for a box of 30 x 42, more than 157 pixels. Not every
    // pixel can, as the sprite need not fill its box.
    EXPECT_GT(differing, robotW * robotH / 8) << "no robot on the paused picture";
    EXPECT_TRUE(GameSnapshot::Take() == before) << "showing the robot changed the game";
    EXPECT_TRUE(RobotBlinkedOut(playerObject));

    // Switched away while it blinks: the same picture, and the game still as it was.
    ASSERT_TRUE(HandleGameKey(DIK_P, false));
    ASSERT_FALSE(GamePaused());
    // The earlier snapshot cannot serve here, because resuming has moved the clock. No frame runs
    // before the focus goes, so the second pause must show the same picture as the first.
    const GameSnapshot resumed = GameSnapshot::Take();   // the clock moved to now, nothing else
    WindowFocusEvent(gameWindow, false);
    EXPECT_TRUE(GamePaused());
    WindowFocusEvent(gameWindow, true);
    Frames(1, 16);
    EXPECT_EQ(Shown(), paused);
    EXPECT_TRUE(GameSnapshot::Take() == resumed);
}

// A PNG read back as it is stored: its indices and its palette.
struct Indexed {
    // These defaults are also what a failed read returns, so the callers' size checks fail instead
    // of passing on an empty image.
    int width = 0, height = 0, colourType = -1, paletteSize = 0;
    std::vector<uint8_t> indices;
    std::vector<png_color> palette;
};

// Reads the file without asking libpng for any conversion, so the indices arrive as stored and can
// be compared with the frame's own. A missing or broken file gives an empty Indexed.
Indexed ReadIndexedPng(const std::string& path) {
    Indexed out;
    // Closed by its owner on every way out, the jump back from libpng's errors included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where setjmp then returns nonzero; the read
    // structures are freed and anything half read is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Indexed{};
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    out.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    png_get_PLTE(png, info, &colours, &out.paletteSize);
    // The palette libpng hands out belongs to info, so it is copied before info is destroyed
    // below.
    out.palette.assign(colours, colours + out.paletteSize);
    // One byte per pixel, the size of 8-bit indices; each row is then read straight into its
    // place.
    out.indices.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.indices[size_t(y) * out.width], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

// A folder that does not exist counts as holding no pictures, where directory_iterator would
// throw. The order is whatever the file system gives, so the tests rely on the count, or on the
// only entry.
std::vector<fs::path> PngsIn(const fs::path& dir) {
    std::vector<fs::path> found;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".png") found.push_back(e.path());
    return found;
}

TEST_F(GameKeys, AScreenshotHoldsTheFramesIndicesAndPalette) {
    // Sends the screenshots into the test's own folder; the game adds its "vexmire" folder below
    // it.
    SetEnvironment("XDG_PICTURES_DIR", (folder / "pictures").string().c_str());
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(30, 16);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(HandleGameKey(DIK_F12, false));
    std::string said = testing::internal::GetCapturedStdout();
    std::vector<fs::path> shots = PngsIn(folder / "pictures" / "vexmire");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_THAT(said, testing::HasSubstr(shots[0].string()));
    // Four digits, five groups of two and a last group of three make up the name after the prefix.
    EXPECT_THAT(shots[0].filename().string(), testing::MatchesRegex("vexmire-[0-9]{4}(-[0-9]{2}){5}\\.[0-9]{3}\\.png"));

    Indexed png = ReadIndexedPng(shots[0].string());
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    // Asserted, not just expected, because the loop below reads 256 entries.
    ASSERT_EQ(png.paletteSize, 256);
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not two lists of
    // 307200 indices.
    EXPECT_TRUE(png.indices == Shown()) << "the screenshot's indices are not the frame's";
    const PaletteEntry* palette = NullPresentedPalette();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[size_t(i)].red, palette[i].red) << i;
        EXPECT_EQ(png.palette[size_t(i)].green, palette[i].green) << i;
        EXPECT_EQ(png.palette[size_t(i)].blue, palette[i].blue) << i;
    }

    // Two at once do not overwrite each other.
    testing::internal::CaptureStdout();
    HandleGameKey(DIK_F12, false);
    HandleGameKey(DIK_F12, false);
    testing::internal::GetCapturedStdout();
    // The first shot and these two, taken with no time passing on the null clock, make three
    // separate files.
    EXPECT_EQ(PngsIn(folder / "pictures" / "vexmire").size(), 3u);
}

TEST_F(GameKeys, AScreenshotTakenTheMomentThePlayerIsBackAtAPausedGameIsThePausedPicture) {
    SetEnvironment("XDG_PICTURES_DIR", (folder / "pictures").string().c_str());
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(30, 16);
    WindowFocusEvent(gameWindow, false);   // the display memory is lost while away
    ASSERT_TRUE(GamePaused());
    // No pass has run since the focus went, so this is the picture that was up at that moment and
    // the one the shot must hold.
    const Frame paused = Shown();
    WindowFocusEvent(gameWindow, true);
    // F12 before any pass of the loop has drawn the paused picture again.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(HandleGameKey(DIK_F12, false));
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The lost surface has to be repaired by the screenshot itself, as no frame does it first; an
    // error message here would mean that it was not.
    EXPECT_EQ(err, "") << "the shot failed";
    const std::vector<fs::path> shots = PngsIn(folder / "pictures" / "vexmire");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(ReadIndexedPng(shots[0].string()).indices == paused) << "the shot is not the paused picture";
}

TEST_F(GameKeys, AScreenshotFolderThatCannotBeMadeFallsBackToTheWorkingDirectory) {
    // An ordinary file in the folder's place makes creating anything below it fail, whatever the
    // user's rights.
    std::ofstream(folder / "plain") << "x";
    SetEnvironment("XDG_PICTURES_DIR", (folder / "plain").string().c_str());   // a file where a folder should be
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(3, 16);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    HandleGameKey(DIK_F12, false);
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(err, testing::HasSubstr("screenshots cannot go to"));
    // The shot is found in the test's folder itself, not in a "vexmire" folder below it.
    EXPECT_EQ(PngsIn(folder).size(), 1u);
    EXPECT_TRUE(gameActive) << "the game goes on";
}

TEST_F(GameKeys, TheVolumeLevelShowsOnTheHudsTopLineAndHidesNoneOfThePlay) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(120, 16);   // past the blinking: the robot stands in sight at its starting place
    ASSERT_FALSE(playerObject->flags & OBJF_HIDDEN);
    // Both pictures are drawn with the clock standing still, so the volume level is the only thing
    // that can differ between them.
    Frames(1, 0);      // no tick due: the frame as it stands
    const Frame before = Shown();
    EXPECT_TRUE(HandleGameKey(DIK_MINUS, false));
    Frames(1, 0);
    const Frame with = Shown();
    ASSERT_EQ(with.size(), before.size());
    const int robotLeft = playerObject->x - gameState.cameraX, robotTop = playerObject->y - gameState.cameraY;
    int changed = 0, outside = 0, onRobot = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        if (with[i] == before[i]) continue;
        ++changed;
        const int x = int(i % 640), y = int(i / 640);
        // Between the score's digits and "High:", on the first line of the HUD.
        if (y < 16 || y >= 16 + 21 || x < 200 || x >= 464) ++outside;
        // The robot's box on the screen is tested separately, so a level drawn over the play shows
        // up as a fault of its own.
        if (x >= robotLeft && x < robotLeft + playerObject->width && y >= robotTop && y < robotTop + playerObject->height)
            ++onRobot;
    }
    EXPECT_GT(changed, 100) << "no volume level shown";
    EXPECT_EQ(outside, 0) << "the volume level reaches outside the HUD's top line";
    EXPECT_EQ(onRobot, 0) << "the volume level covers the robot";
}

TEST_F(GameKeys, VolumeKeysSetTheMixerAndTheSettingsFile) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(3, 16);
    struct Case {
        int key;
        bool repeat;
        int volume;
        bool mute;
    } cases[] = {
        {DIK_MINUS, false, 90, false}, {DIK_MINUS, true, 80, false}, {DIK_SUBTRACT, false, 70, false},
        {DIK_M, false, 70, true},      {DIK_M, true, 70, true},      {DIK_EQUALS, false, 80, false},
        {DIK_ADD, false, 90, false},   {DIK_EQUALS, false, 100, false}, {DIK_EQUALS, false, 100, false},
    };
    // The rows build on each other, starting from 100. Minus steps down by 10, also on
    // auto-repeat; M mutes but its repeat does not undo that; and plus while muted both unmutes
    // and raises 70 to 80. The last row shows that 100 is the top.
    for (const Case& c : cases) {
        EXPECT_TRUE(HandleGameKey(c.key, c.repeat));
        EXPECT_EQ(settings.audio.volume, c.volume);
        EXPECT_EQ(settings.audio.mute, c.mute);
        // Muting drives the device to its minimum but leaves the stored level alone, so it is
        // still there when the sound returns.
        EXPECT_EQ(NullSoundDeviceVolume(), c.mute ? DSBVOLUME_MIN : PercentToVolume(c.volume));
    }
    // Twelve steps of 10 from 100 would end at -20; the level has to stop at 0.
    for (int i = 0; i < 12; ++i) HandleGameKey(DIK_MINUS, true);
    EXPECT_EQ(settings.audio.volume, 0);
    EXPECT_EQ(NullSoundDeviceVolume(), DSBVOLUME_MIN);
    // Reading the file back replaces the values in memory, so the checks after this see what was
    // saved.
    LoadSettings(settingsPath.c_str());
    EXPECT_EQ(settings.audio.volume, 0) << "the level was not kept in the settings file";
    EXPECT_FALSE(settings.audio.mute);
    // A key that means nothing here is reported as not handled.
    EXPECT_FALSE(HandleGameKey(DIK_A, false));
    EXPECT_FALSE(HandleGameKey(0, false));
}

TEST_F(GameKeys, AHitRumblesThePadWhenRumbleIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        NullInputReset();
        NullAttachJoystick("pad");
        std::string error;
        // The setting is changed and applied before the game starts, so each round plays with its
        // own value from the first frame.
        OverrideSetting("gamepad.rumble", on ? "on" : "off", &error);
        ApplySettings();
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        Frames(3, 16);
        // Cleared so that the 500 found below can only come from this hit.
        gameState.hurtTimer = 0;
        GameObject* blob = AllocObject(OBJ_REDBLOB);
        ASSERT_NE(blob, nullptr);
        blob->x = playerObject->x;
        // Just 20 below the robot's own position, so that the two overlap.
        blob->y = playerObject->y + 20;
        SortObjects();
        UpdatePlayerDamage(playerObject);
        ASSERT_EQ(gameState.hurtTimer, 500) << "the robot was not hit";
        int rumbles = 0;
        // Only rumbles the pad accepted count, so a refused request does not pass for a working
        // one.
        for (const NullInputEvent& e : NullInputLog())
            if (e.call == NI_RUMBLE && e.result == DI_OK) ++rumbles;
        EXPECT_EQ(rumbles, on ? 1 : 0);
        DestroyWindow(gameWindow);
        gameWindow = nullptr;
    }
}

// Keys of the game window as the window system delivers them, handled as the loop would.
void Press(int vk, int code) {
    // Both events are queued before either is handled. The loop then runs until the queue is
    // empty, so messages posted while handling the key are dealt with too before Press returns.
    WindowKeyEvent(gameWindow, vk, true, code);
    WindowKeyEvent(gameWindow, vk, false, code);
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

TEST_F(GameKeys, TheOptionsKeyOpensTheScreenOverThePauseAndEscapeGoesBackToThePause) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(5, 16);
    // The options key belongs to the pause, so in a running game it must have no effect.
    Press('O', DIK_O);   // not paused: nothing
    EXPECT_FALSE(OptionsScreenOpen());
    Press('P', DIK_P);
    ASSERT_TRUE(GamePaused());
    Frames(1, 16);
    const Frame paused = Shown();
    Press(VK_TAB, DIK_TAB);
    ASSERT_TRUE(OptionsScreenOpen());
    Frames(1, 16);
    EXPECT_NE(Shown(), paused) << "the options screen is not on the picture";
    // Video's fifth row is the scale mode; it is the display's at once, and the file's.
    for (int i = 0; i < 5; ++i) Press(VK_DOWN, DIK_DOWN);
    Press(VK_RIGHT, DIK_RIGHT);
    EXPECT_EQ(settings.video.scaleMode, "integer");
    EXPECT_EQ(GetPresentOptions().scale, SCALE_INTEGER);
    // The file is read while the screen is still open, which shows that a change is saved at once
    // and not on closing.
    std::ifstream in(settingsPath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nscale_mode = integer\n"), std::string::npos);
    // Full screen, the first row, goes to a window and back at once.
    for (int i = 0; i < 4; ++i) Press(VK_UP, DIK_UP);
    // The answer is dropped on purpose, so that a request made earlier is not taken for the one
    // Right makes next.
    NullDisplayFullscreenAsked();
    Press(VK_RIGHT, DIK_RIGHT);
    EXPECT_EQ(NullDisplayFullscreenAsked(), 0);
    EXPECT_FALSE(settings.video.fullscreen);
    // Return changes the row just as Right did, which brings full screen back.
    Press(VK_RETURN, DIK_RETURN);
    EXPECT_EQ(NullDisplayFullscreenAsked(), 1);
    EXPECT_TRUE(settings.video.fullscreen);
    // P means nothing to the screen: the game stays paused under it.
    Press('P', DIK_P);
    EXPECT_TRUE(GamePaused());
    // Escape closes one level only: the screen goes, the pause below it stays, and the game is not
    // ended.
    Press(VK_ESCAPE, DIK_ESCAPE);
    EXPECT_FALSE(OptionsScreenOpen());
    EXPECT_TRUE(IsWindow(gameWindow)) << "Escape closing the screen ended the game";
    EXPECT_TRUE(GamePaused());
    EXPECT_FALSE(GameSummaryShowing());
    Frames(1, 16);
    EXPECT_EQ(Shown(), paused) << "back to the paused picture";
}

TEST_F(GameKeys, EscapeAsksBeforeItEndsAGameOnlyWhenSetTo) {
    const struct {
        bool ask;
        std::vector<int> keys;   // after the first Escape
        bool ended;
    } cases[] = {
        {false, {}, true},
        {true, {}, false},
        {true, {VK_ESCAPE}, false},
        {true, {VK_RETURN}, true},
        {true, {VK_ESCAPE, VK_ESCAPE, VK_RETURN}, true},
    };
    // With the question on, a second Escape means no and Return means yes. The last row goes
    // through it twice: Escape asks, Escape declines, Escape asks again and Return ends the game.
    for (const auto& c : cases) {
        settings.game.confirmEscape = c.ask;
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        Frames(5, 16);
        Frame running = Shown();
        Press(VK_ESCAPE, DIK_ESCAPE);
        if (c.ask) {
            EXPECT_TRUE(EndQuestionShowing());
            EXPECT_TRUE(GamePaused()) << "the game runs on under the question";
            // A pass is needed to draw the question before the picture can differ from the running
            // game's.
            Frames(1, 16);
            EXPECT_NE(Shown(), running);
        }
        for (int vk : c.keys) Press(vk, vk == VK_RETURN ? DIK_RETURN : DIK_ESCAPE);
        EXPECT_EQ(GameSummaryShowing(), c.ended) << c.ask << " " << c.keys.size();
        // Only the round that answered no gets here. The question came up over a running game, so
        // no returns to play and not to a pause.
        if (!c.ended && !c.keys.empty()) {
            EXPECT_FALSE(GamePaused()) << "no did not go back to the game";
            EXPECT_FALSE(EndQuestionShowing());
        }
        // Run whether or not the round ended its game, so that the next StartGame finds neither an
        // old game nor its summary.
        EndGameAndRelease();
        ForgetGameSummary();
    }
}

// A whole tap falls between two polls, and the single poll at the end has to act on it although
// the finger is already up.
void Touch(int control) {
    NoteTouch(control, TOUCH_DOWN, 0, 0);
    NoteTouch(control, TOUCH_UP, 0, 0);
    PollGamepadKeys();
}

// The paused game's touch controls: End game takes Escape's way, the question answered by a second
// tap (yes) or the pause control (no); nothing while the game runs; the control word stays as it was.
TEST_F(GameKeys, EndGameByTouchTakesEscapesWay) {
    const struct {
        bool ask;
        std::vector<int> touches;   // from a running game
        bool ended, paused;
    } cases[] = {
        {false, {TOUCH_END}, false, false},
        {false, {TOUCH_PAUSE, TOUCH_END}, true, true},
        {true, {TOUCH_PAUSE, TOUCH_END}, false, true},
        {true, {TOUCH_PAUSE, TOUCH_END, TOUCH_END}, true, true},
        {true, {TOUCH_PAUSE, TOUCH_END, TOUCH_PAUSE}, false, true},
        {true, {TOUCH_PAUSE, TOUCH_END, TOUCH_PAUSE, TOUCH_PAUSE}, false, false},
        {false, {TOUCH_PAUSE, TOUCH_OPTIONS, TOUCH_END}, false, true},
    };
    for (const auto& c : cases) {
        settings.game.confirmEscape = c.ask;
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        Frames(5, 16);
        EXPECT_FALSE(TouchPauseMenu());
        // Here the question comes up over a pause, so no leads back to that pause: after Pause,
        // End, Pause the game is still paused, and one more Pause resumes it. With the options
        // screen open, End does nothing.
        for (int t : c.touches) Touch(t);
        const std::string what = std::to_string(c.ask) + " after " + std::to_string(c.touches.size()) + " touches";
        EXPECT_EQ(GameSummaryShowing(), c.ended) << what;
        if (!c.ended) {
            EXPECT_EQ(GamePaused(), c.paused) << what;
            EXPECT_EQ(TouchPauseMenu(), c.paused && !OptionsScreenOpen()) << what;
            // Of the rows that ask, only the one with two touches leaves the question open; the
            // longer ones have already answered it.
            EXPECT_EQ(EndQuestionShowing(), c.ask && c.touches.size() == 2) << what;
            Frames(3, 16);
            // The touches worked the menu, and must not also appear as controls once frames are
            // run.
            EXPECT_EQ(TouchControlWord(), 0) << what << ": the paused controls reached the control word";
        } else {
            EXPECT_FALSE(TouchPauseMenu()) << what;
        }
        EndGameAndRelease();
        ForgetGameSummary();
        // The last row leaves the options screen open, which would otherwise carry over into the
        // next test.
        CloseOptionsScreen();
        ClearTouches();
    }
}

// Options by touch over the pause, and a tap on its Done row going back to the pause.
TEST_F(GameKeys, OptionsByTouchOverThePauseCloseByATapOnDone) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(5, 16);
    // Like its key, the touch control for options works only during a pause.
    Touch(TOUCH_OPTIONS);   // not paused: nothing
    EXPECT_FALSE(OptionsScreenOpen());
    Touch(TOUCH_PAUSE);
    ASSERT_TRUE(GamePaused());
    Frames(1, 16);
    const Frame paused = Shown();
    Touch(TOUCH_OPTIONS);
    ASSERT_TRUE(OptionsScreenOpen());
    Frames(1, 16);
    EXPECT_FALSE(TouchPauseMenu()) << "End game and Options over the options screen";
    // The Done row is the last, drawn as options_view.cpp lays the rows out.
    const int rows = int(OptionsRows().size()), top = 6 + FONT_HEIGHT + 6 + 8;
    // The rows share the height left under the heading, at most FONT_HEIGHT + 4 apart and at least
    // FONT_HEIGHT. With a font height of 16 and 20 rows, top is 36 and 416 / 19 gives 21, which is
    // cut to 20.
    const int pitch = std::max(FONT_HEIGHT, std::min(FONT_HEIGHT + 4, (480 - top - FONT_HEIGHT - 12) / (rows - 1)));
    // The first entry does not take a place in the spaced list, so the last one is number rows - 2
    // in it. Half a pitch more aims at the row's middle: in the same example 36 + 18 * 20 + 10 =
    // 406.
    const int doneY = top + (rows - 2) * pitch + pitch / 2;
    // Checked first, so that a new row added at the end fails here and not as a tap that seems to
    // do nothing.
    ASSERT_EQ(OptionsRows().back().kind, ROW_DONE);
    WindowMouseEvent(gameWindow, MOUSE_DOWN, 320, doneY);
    WindowMouseEvent(gameWindow, MOUSE_UP, 320, doneY);
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(OptionsScreenOpen()) << "a tap on Done at y " << doneY;
    EXPECT_TRUE(GamePaused());
    PollGamepadKeys();
    EXPECT_TRUE(TouchPauseMenu());
    Frames(1, 16);
    EXPECT_EQ(Shown(), paused) << "back to the paused picture";
}

TEST_F(GameKeys, AVolumeMovedOnTheScreenFromTheLauncherIsHeardAtItsNewLevel) {
    // The Sound page, its master volume one step down, then the effects' one; Escape closes.
    std::vector<std::pair<size_t, int32_t>> heard;   // plays so far, the device's volume
    // The returned function holds only the initializer list, whose elements last until the end of
    // the full expression. It therefore has to be called at once, as in keys({...})(), and not
    // kept for later.
    auto keys = [](std::initializer_list<std::pair<int, int>> list) {
        return [list] {
            Window* box = GetForegroundWindow();
            for (const auto& k : list) WindowKeyEvent(box, k.first, true, k.second);
        };
    };
    auto note = [&heard] { heard.push_back({NullAudioPlays().size(), NullSoundDeviceVolume()}); };
    // The three events are queued now and run inside the window's own loop. Each notes the state
    // before sending its keys, so heard[1] shows what the first event's keys did and heard[2] what
    // the second's did.
    NullScriptEvent([&] {
        EXPECT_STREQ(GetClassName(GetForegroundWindow()), OPTIONS_CLASS);
        note();
        keys({{VK_RIGHT, DIK_RIGHT}, {VK_DOWN, DIK_DOWN}, {VK_LEFT, DIK_LEFT}})();
    });
    NullScriptEvent([&] {
        note();
        // Two steps down from the master volume pass over the music's row to reach the effects.
        keys({{VK_DOWN, DIK_DOWN}, {VK_DOWN, DIK_DOWN}, {VK_LEFT, DIK_LEFT}})();
    });
    NullScriptEvent([&] {
        note();
        keys({{VK_ESCAPE, DIK_ESCAPE}})();
    });
    // Returns once the last event's Escape has closed the window; no scripted events left over
    // means that all three ran.
    ShowOptionsWindow(nullptr);
    EXPECT_EQ(NullScriptLeft(), 0u);
    ASSERT_EQ(heard.size(), 3u);
    // One more play than before: the step makes a single sound to judge the level by, and by then
    // the device must already be at 95.
    EXPECT_EQ(heard[1].first, heard[0].first + 1) << "the master volume's step was not heard";
    EXPECT_EQ(heard[1].second, PercentToVolume(95)) << "not at the new master level";
    EXPECT_EQ(heard[2].first, heard[1].first + 1) << "the effects' step was not heard";
    EXPECT_EQ(settings.audio.effectsVolume, 95);
    EXPECT_FALSE(OptionsScreenOpen());
}

TEST_F(GameKeys, TheMusicPlaysForItsVolumeWhileItsRowHasTheFocus) {
    // Sound needs a window to open on, and this one stands in for the launcher's, so no game is
    // running here.
    Window* owner = CreateWindowEx(0, LAUNCHER_CLASS, "owner", WS_CAPTION, 0, 0, 328, 268, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(OpenSound(owner), 0) << SoundLoadError();
    SoundBuffer* music = GetSoundSlotBuffer(SND_MUSIC1);
    ASSERT_NE(music, nullptr);
    // Asks the buffer itself, so the test follows the sound and not what the screen believes it
    // started.
    auto playing = [music] {
        uint32_t status = 0;
        GetStatus(music, &status);
        return (status & DSBSTATUS_PLAYING) != 0;
    };
    OpenOptionsScreen(false);
    const struct {
        int vk;
        bool music;
    } steps[] = {
        {VK_RIGHT, false}, {VK_DOWN, false}, {VK_DOWN, false},   // Sound; the master, the music's row
        {VK_LEFT, true},  {VK_LEFT, true},                       // its volume moves: heard
        {VK_DOWN, false},                                        // the effects' row: it stops
        {VK_UP, false},   {VK_RIGHT, true},  {VK_ESCAPE, false},  // and closing stops it too
    };
    // Reaching the music's row is silent; only moving its volume starts the music. Leaving the row
    // stops it, coming back does not start it again, and Right does. Escape is pressed with the
    // music playing, to show that closing stops it.
    for (const auto& s : steps) {
        OptionsKey(s.vk, 0, false);
        EXPECT_EQ(playing(), s.music) << "after key " << s.vk;
    }
    // Two steps of 5 down and one up: 100, 95, 90, 95.
    EXPECT_EQ(settings.audio.musicVolume, 95);
    // The sound is closed while the window it was opened on still exists.
    CloseSound();
    DestroyWindow(owner);
}

}  // namespace
