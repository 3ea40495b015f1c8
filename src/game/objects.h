// Game objects, their kinds, flags, behaviours and animation modes, and the fixed pool they live in.
#pragma once
#include <cstdint>

struct Surface;

struct GameObject {
    int8_t kind;          // OBJ_*; 0 = free slot
    uint8_t direction;    // 0 up, 1 up-right, ... 7 up-left, 8 free vector (dx, dy)
    uint8_t flags;        // OBJF_*
    Surface* surface;     // borrowed from the kind's sprite image
    int32_t x, y;         // world pixels of the top-left corner
    int32_t width, height;
    int32_t fixX, fixY;   // sixteenths of a pixel, for walkers
    int32_t frameX, frameY;
    int32_t animMode;
    int32_t frame;
    int32_t frameCount;
    int32_t frameTimer;
    int32_t frameTicks;
    int32_t behaviour;
    int32_t dx, dy;
    int32_t timer;
    int32_t glowOffset;   // bytes from the sheet's pixels to the glow masks (player shots)
};

// Kinds.
constexpr int OBJ_ROBOT = 1;
constexpr int OBJ_BLUEBLOB = 2;
constexpr int OBJ_REDBLOB = 3;
constexpr int OBJ_FIREBLOB = 4;
constexpr int OBJ_SHOT1 = 5;
constexpr int OBJ_SHOT2 = 6;
constexpr int OBJ_SHOT3 = 7;
constexpr int OBJ_PARTICLE = 20;
constexpr int OBJ_ALIENSHOT = 30;

// Flags.
constexpr uint8_t OBJF_HIDDEN = 0x04;
constexpr uint8_t OBJF_ANIMATED = 0x08;
constexpr uint8_t OBJF_NOSHADOW = 0x10;
constexpr uint8_t OBJF_GLOW = 0x20;
constexpr uint8_t OBJF_ONESHOT = 0x40;
constexpr uint8_t OBJF_NOHIT = 0x80;

// Behaviours.
constexpr int BHV_NONE = 0;
constexpr int BHV_WANDER = 1;
constexpr int BHV_SHOOTER = 2;
constexpr int BHV_PROJECTILE = 4;
constexpr int BHV_THROWN = 128;

// Animation modes.
constexpr int ANIM_NONE = 0;
constexpr int ANIM_BACKWARD = 1;
constexpr int ANIM_FORWARD = 2;
constexpr int ANIM_PULSE = 3;

constexpr int MAX_OBJECTS = 100;

// Entry i points at record i; entry 0 is the pool's one allocation, null while there is no pool.
extern GameObject* ObjectPool[MAX_OBJECTS];

int CreateObjectPool();
void FreeObjectPool();
GameObject* AllocObject(int kind);
