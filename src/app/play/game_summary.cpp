// The picture a game ends on: the last frame darkened, "GAME OVER", the final score and the ten best.
#include "app/play/game_summary.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/records/best_scores.h"
#include "app/play/display.h"
#include "app/play/frozen_view.h"
#include "app/play/game_keys.h"
#include "app/launcher/launcher_pad.h"
#include "app/play/level_choice.h"
#include "app/records/replay.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "app/play/volume.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/touch_input.h"
#include "platform/video.h"
#include "platform/window.h"
#include "render/font.h"

static constexpr int VIEW_WIDTH = 640;
static constexpr int TITLE_Y = 60, SCORE_Y = 96, TABLE_TITLE_Y = 144, TABLE_Y = 176, ROW_HEIGHT = 22;
// The table's columns: the place and the score end at their x, the date starts at its own.
static constexpr int PLACE_RIGHT = 236, SCORE_RIGHT = 364, DATE_LEFT = 392;

static bool showing = false, over = false;
static uint32_t shownAt = 0;
static int32_t finalScore = 0;
static int finalDifficulty = DEFAULT_SCORE_DIFFICULTY;
static int place = -1;   // this game's row in the table, -1 when it is not there

bool GameSummaryShowing() { return showing; }

bool BeginGameSummary() {
    // A replay (watched or timed) ends as it always did: its game had its summary when it was played.
    if (IsPlayingBack()) return false;
    // The game is over: its replay is saved now, whole, so that a kill during the summary loses none of it.
    ReplayGameEnding();
    finalScore = gameState.score;
    finalDifficulty = gameState.difficulty;
    place = RecordBestScore(finalScore, CalendarTime(), finalDifficulty, CurrentLevelName());
    shownAt = GetTickCount();
    FreezeGameView(BackSurface);
    // What the pad holds now (fire as the last life went) is no press.
    ReadLauncherPad(gameWindow);
    showing = true;
    over = false;
    return true;
}

static bool Deaf() { return GetTickCount() - shownAt < SUMMARY_DEAF_MS; }

static bool Bound(const KeyList& keys, int keyCode) {
    return keyCode != 0 && std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

void GameSummaryKey(int keyCode, bool repeat) {
    if (!showing) return;
    const Settings::Keys& k = settings.keys;
    if (Bound(k.volumeDown, keyCode) || Bound(k.volumeUp, keyCode) || Bound(k.mute, keyCode) ||
        Bound(k.screenshot, keyCode)) {
        HandleGameKey(keyCode, repeat);
        return;
    }
    if (!repeat && !Deaf()) over = true;
}

void GameSummaryTap() {
    if (showing && !Deaf()) over = true;
}

// A finger on any of the page's touch controls is a tap too.
static bool TouchControlTapped() {
    bool tapped = false;
    for (int c = 0; c < TOUCH_CONTROLS; ++c) tapped = TakeTouchPress(c) || tapped;
    return tapped;
}

static void Centred(const SurfaceDesc* desc, const char* text, int y) {
    DrawFontString(desc, text, (VIEW_WIDTH - FontStringWidth(text)) / 2, y);
}

// "<lead> <level>", the level's name cut short (ending in "...") where the line would leave the view.
static std::string WithLevel(const std::string& lead) {
    std::string name = CurrentLevelName();
    std::string text = lead + " " + name;
    while (FontStringWidth(text.c_str()) > VIEW_WIDTH - 40 && !name.empty()) {
        name.pop_back();
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
        text = lead + " " + name + "...";
    }
    return text;
}

static void DrawTable(const SurfaceDesc* desc) {
    // The table of the level this game was played on.
    const BestScores table = BestScoresOn(CurrentBestScores(), CurrentLevelName());
    if (table.empty()) {
        Centred(desc, WithLevel("No best scores yet on").c_str(), TABLE_TITLE_Y);
        return;
    }
    Centred(desc, WithLevel("Best scores on").c_str(), TABLE_TITLE_Y);
    char text[48];
    bool otherDifficulty = false;
    for (size_t i = 0; i < table.size(); ++i) {
        const int y = TABLE_Y + int(i) * ROW_HEIGHT;
        std::snprintf(text, sizeof text, "%d.", int(i) + 1);
        DrawFontString(desc, text, PLACE_RIGHT - FontStringWidth(text), y);
        std::snprintf(text, sizeof text, "%ld", long(table[i].score));
        DrawFontString(desc, text, SCORE_RIGHT - FontStringWidth(text), y);
        const LocalTime day = ToLocalTime(table[i].date);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
        // A game at another difficulty than the game's own says which, after its date.
        if (table[i].difficulty != DEFAULT_SCORE_DIFFICULTY) {
            std::snprintf(text, sizeof text, "%04d-%02d-%02d (%d)", day.year, day.month, day.day, table[i].difficulty);
            otherDifficulty = true;
        }
        DrawFontString(desc, text, DATE_LEFT, y);
        // This game's row is pointed at from both sides.
        if (int(i) == place) {
            const int dateRight = DATE_LEFT + FontStringWidth(text);
            DrawFontString(desc, ">", PLACE_RIGHT - 56 - FontStringWidth(">"), y);
            DrawFontString(desc, "<", dateRight + 20, y);
        }
    }
    if (otherDifficulty) Centred(desc, "(n): played at difficulty n", TABLE_Y + KEPT_BEST_SCORES * ROW_HEIGHT + 8);
}

static bool DrawSummary(Surface* back) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return false;
    DrawFrozenViewDarkened(&desc);
    Centred(&desc, "GAME OVER", TITLE_Y);
    char text[48];
    if (finalDifficulty != DEFAULT_SCORE_DIFFICULTY)
        std::snprintf(text, sizeof text, "Score: %ld at difficulty %d", long(finalScore), finalDifficulty);
    else
        std::snprintf(text, sizeof text, "Score: %ld", long(finalScore));
    Centred(&desc, text, SCORE_Y);
    DrawTable(&desc);
    Unlock(back);
    DrawVolumeLevel(back);
    return true;
}

bool GameSummaryPass(Surface* front, Surface* back) {
    if (!showing) return false;
    const PadPresses pad = ReadLauncherPad(gameWindow);
    // Both are read at every pass, so that a press of the first second never counts later.
    const bool tapped = TouchControlTapped();
    if ((pad.buttons || tapped) && !Deaf()) over = true;
    if (GetTickCount() - shownAt >= SUMMARY_SHOWN_MS) over = true;
    if (over) return true;
    // Display memory lost meanwhile comes back before the picture is drawn again; while it cannot,
    // the loop sleeps until the next message instead of spinning.
    if (!DrawSummary(back) && (Restore(front) != DD_OK || !DrawSummary(back))) {
        WaitMessage();
        return false;
    }
    Flip(front, nullptr, DDFLIP_WAIT);
    return false;
}

void ForgetGameSummary() {
    showing = over = false;
    place = -1;
    ForgetFrozenView();
}
