// Door triggers: codes under the robot open a 3 x 2 door, which closes again 400 ticks later.
#include "game/doors.h"

#include "device/sound.h"
#include "game/game_state.h"
#include "map/level_map.h"

constexpr int DOOR_OPEN_TICKS = 400;

// Door d opens with animations 8 + 12d .. 13 + 12d and closes with the next six.
static int FirstOpeningAnim(int door) { return 8 + 12 * door; }
static int FirstClosingAnim(int door) { return 14 + 12 * door; }

// Back to the first frame of each of six animations; a level without them has nothing to rewind.
static void RewindSix(int firstAnim) {
    for (int n = firstAnim; n < firstAnim + 6; ++n) {
        if (BlockAnim* anim = GetBlockAnim(n)) anim->current = anim->first;
    }
}

// Top-left, top-middle, top-right, then the bottom row, each cell showing the next animation.
static void PutDoorCells(int col, int row, int firstAnim) {
    for (int i = 0; i < 6; ++i) PutMapCell(col + i % 3, row + i / 3, -(firstAnim + i));
}

void HandleTriggerBlock(int col, int row, int code) {
    // code = 11 + 12 * door + column within the door, for doors 0..2 and columns 0..2.
    int k = code - 11;
    if (k < 0 || k >= 36 || k % 12 > 2) return;
    int door = k / 12, column = k % 12;
    OpenDoor(col - column, row - 1, FirstOpeningAnim(door), door);
}

void OpenDoor(int col, int row, int firstAnim, int door) {
    PutDoorCells(col, row, firstAnim);
    RewindSix(firstAnim);
    gameState.doors[door] = DoorRecord{DOOR_OPEN_TICKS, col, row};
    PlaySoundSlot(SND_DOOR);
}

void UpdateDoors() {
    for (int i = 0; i < DOOR_RECORDS; ++i) {
        DoorRecord& d = gameState.doors[i];
        if (d.closeTimer == 0) continue;
        if (--d.closeTimer != 0) continue;
        RewindSix(FirstClosingAnim(i));
        PutDoorCells(d.col, d.row, FirstClosingAnim(i));
        PlaySoundSlot(SND_DOOR);
    }
}
