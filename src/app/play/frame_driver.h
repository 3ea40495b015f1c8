// One frame of a running game: the due ticks, the camera, the five drawing passes, the HUD and the flip.
#pragma once

struct Surface;

void RunFrame(Surface* front, Surface* back);
// The five drawing passes of the view as the game stands (no tick, no HUD, no flip), each repaired
// as in a frame when its surfaces were lost.
void DrawViewPasses(Surface* front, Surface* back);

// The most ticks one frame runs. 25 ticks (250 ms) is far beyond any frame a running game takes,
// even on a slow machine, yet short enough that a stall is a brief stumble, not a burst of game time.
// A frame that fell further behind drops the rest.
constexpr int MAX_TICKS_PER_FRAME = 25;

// Drops the time since the game froze (reactivation, the end of a pause): the tick clock and the
// clock base move to now, so the game goes on from where it stopped and nothing else changes.
void ResumeGameClock();

// The game's rules for one tick, in their fixed order: the robot with its weapons and door triggers,
// the doors, spawning, the depth list, damage, hits, motion, animation and ammunition. Each tick of
// RunFrame runs it between reading the controls and the music step; benchmarks and fuzz targets run
// it on its own.
void RunGameRules(int controls);
