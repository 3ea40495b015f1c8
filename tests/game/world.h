// Small worlds for the game's tests: sprite sheets in memory, a map of a few kinds of block, a fresh game.
#pragma once
#include <vector>

#include "game/objects.h"

// Block indices of the test map.
constexpr int B_EMPTY = 0;
constexpr int B_FLOOR = 1;
constexpr int B_WALL = 2;      // solid, stops shots
constexpr int B_CRATE = 3;     // solid, shots fly over
constexpr int B_GRATE = 4;     // stops shots only
constexpr int B_TRIGGER = 5;   // floor whose trigger code the test sets with SetTrigger

// Sheet sizes the tests rely on (width, frame height, frames).
constexpr int ROBOT_W = 30, ROBOT_H = 42;
constexpr int BLOB_W = 32, BLOB_H = 32, BLOB_FRAMES = 4;
constexpr int FIRE_W = 16, FIRE_H = 16;
constexpr int SHOT1_W = 8, SHOT1_H = 8;
constexpr int SHOT2_W = 12, SHOT2_H = 12;
constexpr int SHOT3_W = 10, SHOT3_H = 10;
constexpr int ALIEN_W = 8, ALIEN_H = 8;
constexpr int PARTICLE_W = 16, PARTICLE_H = 16, PARTICLE_FRAMES = 6;

// Every sheet the object kinds use, filled with a recognisable pattern, with real surfaces.
void InstallTestSprites();
void RemoveTestSprites();

// A map of width x height cells of floor (block 1), with the blocks above, and animations 1..43
// (so the doors' 8..43 exist), each of two frames, floor then crate, showing the crate until rewound.
constexpr int DOOR_ANIMS = 43;
void MakeTestMap(int width = 50, int height = 50);
void RemoveTestMap();
void SetCell(int col, int row, int block);
void SetTrigger(int code);
int CellValue(int col, int row);   // the stored value of a cell of layer 0   // the trigger code of block B_TRIGGER
// Fills the rectangle of cells [col0, col1] x [row0, row1] with a block.
void FillCells(int col0, int row0, int col1, int row1, int block);

// NewGame on the test world, then the random generator seeded with `seed`.
void StartTestGame(unsigned seed = 1);
// The object in a pool slot, and the number of live objects of a kind.
GameObject* Slot(int slot);
int CountKind(int kind);
std::vector<GameObject*> ObjectsOfKind(int kind);
// A live object of `kind` at (x, y), through AllocObject.
GameObject* Spawn(int kind, int x, int y, int behaviour = BHV_NONE);
