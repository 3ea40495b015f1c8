// What the SDL backend's tests (under SDL's dummy drivers) use: events pushed into SDL's own queue,
// and what the display was last asked to show. No SDL types here.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/surface.h"

struct Window;

// Windows may live on a video driver with no screen (dummy, offscreen), which the game refuses.
void SdlAllowScreenlessVideo(bool allow);
void SdlPushKey(Window* window, const char* keyName, bool down, bool alt = false);
void SdlPushFocus(Window* window, bool gained);
void SdlPushClose(Window* window);
// kind: 0 move, 1 left button down, 2 left button up; (x, y) in window pixels.
void SdlPushMouse(Window* window, int kind, int x, int y);
bool SdlDisplayWindowed();
// Whether the display draws through OpenGL (else through the window surface).
bool SdlDisplayUsesGl();
// From SdlKeepFrames(true) on, the last frame presented, 0xAARRGGBB, width x height.
void SdlKeepFrames(bool keep);
// The mixer's buffer in frames for the next time the audio device is opened (0: the built-in size).
void SdlSetMixerBufferFrames(int frames);
// Calls onMix (on the audio thread) each time the open mixer has filled a buffer of `bytes`.
void SdlWatchMixes(void (*onMix)(int bytes));
const std::vector<uint32_t>& SdlLastFrame(int* width, int* height);
// What the display's window really shows (read back from the GPU on the GL path, with SdlKeepFrames) at (x, y) of its output, as 0xFFRRGGBB (0 outside).
uint32_t SdlShownPixel(int x, int y);
// Where the display's last present put the frame, and the size of the output it drew to then.
Rect SdlLastPlacement(int* outWidth, int* outHeight);
// Runs `hook` (on the main thread) each time the event pump is about to wait for events, as a
// script of what happens while a loop waits; null to stop.
void SdlOnWait(void (*hook)());
