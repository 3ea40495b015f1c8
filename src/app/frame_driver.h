// One frame of a running game: the due ticks, the camera, the five drawing passes, the HUD and the flip.
#pragma once

struct Surface;

void RunFrame(Surface* front, Surface* back);
