// The options screen and the question before Escape ends a game, over the paused frame.
#include "app/play/pause_screens.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/play/display.h"
#include "app/launcher/launcher_pad.h"
#include "app/settings/options_screen.h"
#include "app/settings/options_view.h"
#include "app/play/pause.h"
#include "app/records/replay.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "platform/surface.h"
#include "platform/touch_input.h"
#include "platform/video.h"
#include "platform/window.h"
#include "render/font.h"
#include "render/light.h"

namespace {

// Runs what can stand over a paused frame: the options screen, or a yes/no question before a game
// ends. Keys, clicks, the pad and touch each have an entry point that tests the options screen
// first, then the question, so one input never reaches both. A key press goes through
// PausedScreenKey and the release of Escape through EscapeEndsGame, with escapeTaken linking the
// two. Ask and Unask keep the question and the pause in step through pausedForQuestion.
// DrawPausedScreens follows the same order of precedence.
constexpr int VIEW_WIDTH = 640, VIEW_HEIGHT = 480;

bool escapeTaken = false;       // the options screen had Escape's press: its release is no end
// pausedForQuestion is set only when Ask itself paused the game, so that a no resumes just that
// pause and not one the player had made.
bool asking = false, pausedForQuestion = false;
std::string hint;

// The launcher window's colours, each drawn in the level palette's nearest colour.
constexpr uint32_t INKS[] = {0x141B2C, 0x34466A, 0x2A3A5C, 0xFFC94A, 0x9FB6E0, 0x0A0F1A, 0xFF6A4A};

// Smallest weighted squared distance over all 256 entries, green counting most: a difference of 10
// costs 400 in green, 300 in red, 200 in blue. On a tie the lowest index stays; without a palette
// the result is 0.
uint8_t Nearest(uint32_t rgb) {
    const PaletteEntry* p = gamePalette ? PaletteEntries(gamePalette) : nullptr;
    if (!p) return 0;
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = long(p[i].red) - long((rgb >> 16) & 0xFF), dg = long(p[i].green) - long((rgb >> 8) & 0xFF),
             db = long(p[i].blue) - long(rgb & 0xFF);
        long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
    }
    return uint8_t(best);
}

// Draws into the locked display in the HUD font.
class SurfacePainter : public OptionsPainter {
public:
    // The inks are matched anew for each painter, and a painter lives for one draw, so a changed
    // palette is picked up. desc must stay locked for as long as the painter is used.
    explicit SurfacePainter(const SurfaceDesc* desc) : desc(desc) {
        for (int i = 0; i < int(sizeof INKS / sizeof INKS[0]); ++i) index[i] = Nearest(INKS[i]);
    }
    int LineHeight() override { return FONT_HEIGHT; }
    int TextWidth(const std::string& text) override { return FontStringWidth(text.c_str()); }
    void Text(int x, int y, const std::string& text) override { DrawFontString(desc, text.c_str(), x, y); }
    void Fill(const Rect& rect, OptionsInk ink) override {
        const int w = int(desc->dwWidth), h = int(desc->dwHeight);
        for (int y = std::max(0, int(rect.top)); y < std::min(h, int(rect.bottom)); ++y) {
            uint8_t* row = desc->lpSurface + size_t(y) * size_t(desc->lPitch);
            // Clipped to the surface, right and bottom exclusive: left -5 and right 20 fill
            // columns 0 to 19. The empty case is skipped because its negative width would turn
            // huge as a size_t.
            const int from = std::max(0, int(rect.left)), to = std::min(w, int(rect.right));
            if (to <= from) continue;
            // The screen's background is the paused frame, darkened once more so the rows stand out.
            if (ink == INK_PANEL)
                for (int x = from; x < to; ++x) row[x] = ShadowRemap[ShadowRemap[row[x]]];
            else
                std::memset(row + from, index[ink], size_t(to - from));
        }
    }

private:
    const SurfaceDesc* desc;
    // One entry for each of INKS, indexed by the OptionsInk value, so the order of the two must
    // agree.
    uint8_t index[7];
};

// Code 0 matches nothing, even if the list holds a 0.
bool Bound(const KeyList& keys, int keyCode) {
    return keyCode != 0 && std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

void Ask() {
    if (!GamePaused()) {
        TogglePause(BackSurface);
        pausedForQuestion = true;
    }
    asking = true;
}

// No: the game goes on as it stood before Escape (paused if it was).
void Unask() {
    asking = false;
    // TogglePause flips the state, so without the GamePaused test a game already resumed would be
    // paused again.
    if (pausedForQuestion && GamePaused()) TogglePause(BackSurface);
    pausedForQuestion = false;
}

// The player asked to end the game: the question first when it is wanted.
bool AskOrEnd() {
    // A replay ends without being asked about.
    if (settings.game.confirmEscape && !IsPlayingBack()) {
        Ask();
        return false;
    }
    return true;
}

}  // namespace

bool EndQuestionShowing() { return asking; }

PausedKey PausedScreenKey(int virtualKey, int keyCode, bool repeat) {
    if (OptionsScreenOpen()) {
        // Noted before the key is passed on, since the screen may be closed by the time Escape is
        // released.
        if (virtualKey == VK_ESCAPE) escapeTaken = true;
        OptionsKey(virtualKey, keyCode, repeat);
        return PAUSED_KEY_TAKEN;
    }
    if (asking) {
        // A Return held down repeats, and only a fresh press may end the game. Other keys are
        // swallowed here; Escape's no comes with its release.
        if (virtualKey == VK_RETURN && !repeat) {
            asking = pausedForQuestion = false;
            return PAUSED_KEY_ENDS_GAME;
        }
        return PAUSED_KEY_TAKEN;
    }
    if (GamePaused() && !IsPlayingBack() && !repeat && Bound(settings.keys.options, keyCode)) {
        OpenOptionsScreen(true);
        return PAUSED_KEY_TAKEN;
    }
    return PAUSED_KEY_NOT_MINE;
}

bool EscapeEndsGame() {
    // Tested first and cleared at once: it covers one release, and the next Escape counts again.
    if (escapeTaken) {
        escapeTaken = false;
        return false;
    }
    if (OptionsScreenOpen()) return false;
    if (asking) {
        Unask();
        return false;
    }
    return AskOrEnd();
}

void PausedScreenClick(int x, int y) {
    if (OptionsScreenOpen()) ClickOptionsScreen(x, y);
}

void PausedScreenWheel(int notches) {
    if (!OptionsScreenOpen()) return;
    OptionsWheel(notches);
}

bool PausedScreenPad(bool* endGame) {
    *endGame = false;
    if (!OptionsScreenOpen() && !asking) return false;
    // The pad is read only while something here shows; true is returned even without a press, so
    // the pad stays with the screen. With both buttons down, yes wins.
    const PadPresses p = ReadLauncherPad(gameWindow);
    if (OptionsScreenOpen()) {
        if (p.directions || p.buttons) {
            OptionsPad(p);
        }
        return true;
    }
    if (p.buttons & 1u) {
        asking = pausedForQuestion = false;
        *endGame = true;
    } else if (p.buttons & 2u) {
        Unask();
    }
    return true;
}

bool TouchEndGame() {
    if (!GamePaused() || OptionsScreenOpen()) return false;
    // The first tap finds the game already paused, so Ask leaves pausedForQuestion false and a
    // later no keeps the pause. The second tap lands here as yes.
    if (asking) {
        asking = pausedForQuestion = false;
        return true;
    }
    return AskOrEnd();
}

void TouchOptions() {
    if (GamePaused() && !asking && !OptionsScreenOpen() && !IsPlayingBack()) OpenOptionsScreen(true);
}

void TouchPauseControl() {
    if (asking) Unask();
    else if (!OptionsScreenOpen()) TogglePause(BackSurface);
}

bool TouchPauseMenuWanted() { return GamePaused() && !OptionsScreenOpen(); }

bool DrawPausedScreens(const SurfaceDesc* desc) {
    if (OptionsScreenOpen()) {
        SurfacePainter painter(desc);
        DrawOptionsScreen(painter, VIEW_WIDTH, VIEW_HEIGHT);
        return true;
    }
    if (asking) {
        DrawFontString(desc, END_QUESTION, (VIEW_WIDTH - FontStringWidth(END_QUESTION)) / 2,
                       (VIEW_HEIGHT - FONT_HEIGHT) / 2);
        return true;
    }
    return false;
}

const char* PausedOptionsHint() {
    // The text lives in a file-level string, so the returned pointer holds only until the next
    // call. Names "O" and "F2" give "O or F2: options".
    hint.clear();
    if (IsPlayingBack()) return "";
    for (const std::string& name : SettingItemNames("keys.options"))
        hint += (hint.empty() ? "" : " or ") + name;
    if (!hint.empty()) hint += ": options";
    return hint.c_str();
}

void ForgetPausedScreens() {
    CloseOptionsScreen();
    // The flags are dropped without touching the pause, so nothing carries over into the next
    // game.
    escapeTaken = asking = pausedForQuestion = false;
    SetTouchPauseMenu(false);
}
