// Recording the game being played, and playing a recorded game back through the same ticks and frames.
//
// A game's course is fixed by the seed NewGame takes, the control word of every tick and the number of
// ticks each frame ran before its camera step (the camera decides where blobs appear). Recording keeps
// all three; playing back feeds them in place of the clock and ReadControls, and compares the check
// record taken every 100 ticks.
#pragma once
#include <cstdint>
#include <string>

#include "res/replay_file.h"

// Called by the Start sequence once NewGame has run: a played-back game checks the data set it
// loaded against the replay's; any other game starts being recorded.
void ReplayGameStarted();

bool IsRecording();
// The game recorded so far (between frames its words, frames and checks agree).
const ReplayData& RecordingSoFar();
// Closes the recording with how it ended and the final score; recording stops.
ReplayData FinishRecording(int endReason);

constexpr int PLAY_REAL_SPEED = 0;        // frames as the clock makes them due (times the speed)
constexpr int PLAY_FRAME_PER_CALL = 1;    // one recorded frame per RunFrame (headless, timedemo)

// The next game plays `replay` (NewGame takes its seed) until StopPlayback.
void BeginPlayback(const ReplayData& replay, int pace);
void StopPlayback();
bool IsPlayingBack();
// Compares the end: called when the game is lost during playback (and by the last frame's end).
// A replay that goes on after the game was lost, or ends elsewhere than the game, is a mismatch.
void CheckPlaybackEnd();
// Every frame played, or a mismatch found (PlaybackError says which).
bool PlaybackEnded();
// The data set the game loaded is not the replay's: nothing was played.
bool PlaybackRefused();
// "" while the game matched the replay so far; else the tick and the fields that differ.
const std::string& PlaybackError();
uint32_t PlaybackTicks();          // ticks played so far
uint32_t PlaybackFramesShown();    // frames drawn that played recorded frames
// The time since the last frame is not played (the game was paused or switched away from).
void ResumePlaybackClock();
void SetPlaybackSpeed(int speed);   // 1 = real speed
int PlaybackSpeed();

// The frame driver's hooks.
// The ticks of the next recorded frame when it is due (`framesThisCall` run so far in this call),
// else -1.
int TakeDuePlaybackFrame(uint32_t now, int framesThisCall);
// This tick's control word in place of ReadControls: the replay's, or the devices' (a failed read
// counts as no control held), recorded when recording.
int TickControls();
// After each tick: the check record is taken or compared.
void TickDone();
// After each frame that was not played back: how many ticks it ran.
void RecordFrame(int ticks);

// The check record of the game as it stands.
ReplayCheck TakeCheckRecord(uint32_t tick);
