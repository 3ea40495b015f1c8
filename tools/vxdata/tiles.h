// Block graphics of the level: floors, walls, glass, obstacles, doors and their animation frames.
#pragma once
#include "art.h"

constexpr int TILE = 32;

enum FloorKind { FL_PLATE, FL_TREAD, FL_GRATE, FL_CARPET, FL_HANGAR, FL_HAZARD, FL_MESH, FL_HEX, FL_COUNT };

Img FloorTile(int kind, int variant);
Img StripTile(int kind, int frame, int frames);   // floor with a north-south light strip
Img VentTile(int kind, int frame, int frames);
// Glass panel over the warp; open sides (bit 0 N, 1 E, 2 S, 3 W) are the sides with more glass.
Img GlassTile(int openSides);
// Railing over the void: bars along the sides that face walkable floor (same bit order).
Img RailTile(int floorSides);
// Wall front face; edges: bit 1 = wall continues east, bit 3 = west. extra: 0 plain, 1 lamp, 2 screen.
Img WallFront(int joinSides, int extra, int frame, int frames, int variant);
// Wall top face; joinSides bits say where the top surface continues (N, E, S, W).
Img WallTop(int joinSides, int variant);
// Rows of the top face drawn in front of the robot over the floor north of a wall or a door.
constexpr int WALL_TOP_LIP = 6;
constexpr int DOOR_LINTEL_LIP = 6;
Img WallTopLip(int joinSides, int variant);
Img CrateTile(const Img& floor, int variant);
Img BarrelTile(const Img& floor, int variant);
Img ConsoleTile(const Img& floor, int style, int frame);
// The 2 x 2 reactor core with its cap: 64 x 96 (top 32 rows are the cap, drawn in front).
Img CoreImage(int frame, int frames);
// A parked shuttle, 128 x 128, nose up: the top 32 rows stand in front of the row above its 4 x 3
// solid cells. Index 0 where the floor shows.
Img ShipImage();
// The 4 x 4 landing pad, 128 x 128, painted over the hangar floor.
Img PadImage(int frame);
// A 3 x 2 door, 96 x 64, opened by `open` (0 closed .. 1 open). floorAbove / floorBelow fill the
// doorway; the top row returned is the lintel (index 0 where the floor shows), the bottom row the
// panels in the wall.
Img DoorLintel(double open);
Img DoorPanels(double open, const Img& floorBeyond, const Img& floorNear);
