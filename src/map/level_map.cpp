// Placeholder until this module is built; every function does nothing and fails where it can.
#include "map/level_map.h"
LevelMap levelMap;
static BlockRecord emptyBlock;
BlockRecord* GetMapCell(int, int) { return &emptyBlock; }
void PutMapCell(int, int, int) {}
BlockAnim* GetBlockAnim(int) { return nullptr; }
void AdvanceBlockAnims() {}
void RewindBlockAnims() {}
void FreeLevelMap() {}
