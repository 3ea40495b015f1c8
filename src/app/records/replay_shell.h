// Replays in the game program: every game saved to the replay folder, one played back in the game
// window, and the timedemo.
#pragma once
#include <cstdint>
#include <string>

struct Surface;

constexpr int KEPT_REPLAYS = 20;

// $XDG_STATE_HOME/vexmire/replays, or ~/.local/state/vexmire/replays ("" without a home).
std::string DefaultReplayFolder();
// Every game from now on is saved there (the newest KEPT_REPLAYS kept); "" saves none.
void SetReplayFolder(const std::string& folder);
// The program's start: DefaultReplayFolder from now on (what earlier games cut short left there
// kept, KeepCutOffReplays), or one warning that games are not saved.
void UseDefaultReplayFolder();
// The part files of games that never ended (the program was killed or crashed: no running copy of
// the game marks them as being written) become replays ending "cut off", named by when they were
// last written, their score and "_cut"; a line on stderr names each.
void KeepCutOffReplays();
// The next game is written to `path` as well.
void SetRecordFile(const std::string& path);
// Start plays this replay instead of a new game, at real speed, or as fast as frames are drawn
// (`timedemo`). 0, or -1 with the reason in *error.
int SetReplayToPlay(const std::string& path, bool timedemo, std::string* error);
bool TimedemoRequested();
// Start plays new games again.
void ForgetReplayToPlay();
// The replay to play is played on the level it names (LEVEL01.FMP when it names none) when that
// level can be found by its name: the setting game.level takes it for this run. True when it did;
// false leaves the setting, and a replay of another level is then refused with both names.
bool ChooseLevelOfReplayToPlay();

// The Start sequence's hook before NewGame: a replay to play is begun (it gives NewGame its seed).
void ReplayBeforeNewGame();
// After each recorded frame: every few seconds of play the game so far goes into its part file.
void StreamRecording();
// The game window's destroy handler: the recording is saved, or the playback ends.
void ReplayGameEnding();
// Before each frame while a replay plays: the fast-forward keys (settings) held run it 8 times as fast.
void PollReplayKeys();
// After the game's frame and HUD, while a replay given to --play is shown: "REPLAY" in the top right
// corner, with the speed while it is fast-forwarded. Drawn after the frame, it changes nothing a
// replay checks.
void DrawReplaySign(Surface* back);
// The loop's test after each frame: a replay that has ended closes the game window.
bool ReplayPlaybackOver();
// After the game window is gone: a mismatch is told in a message box naming the tick, and the
// timedemo's figures are printed. The message in words ("" when none).
std::string ReplayAfterGame();

// The file name a saved game gets (date, time and final score), and the folder's pruning to the
// `keep` of the names of that form written last, `justWritten` (a name in it) always among them;
// both exposed for tests.
std::string ReplayFileName(int64_t calendarTime, int32_t score);
void PruneReplayFolder(const std::string& folder, int keep, const std::string& justWritten = "");
