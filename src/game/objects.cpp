// The object pool: 100 records in one allocation, the lowest free slot taken by each new object.
#include "game/objects.h"

#include <cstdlib>
#include <cstring>

#include "game/random.h"
#include "res/sprite_images.h"

// Objects are handed out from fixed slots and set up for their kind. A slot is free while its kind
// is 0, so an object is released by writing 0 there, and its old fields stay readable until
// AllocObject wipes the slot for its next owner. Entry 0 also tells whether a pool exists:
// AllocObject makes one when it is null.
GameObject* ObjectPool[MAX_OBJECTS];

// Any pool already there is released first, so object pointers kept from before the call must not
// be used afterwards.
int CreateObjectPool() {
    if (ObjectPool[0]) std::free(ObjectPool[0]);
    GameObject* records = static_cast<GameObject*>(std::malloc(sizeof(GameObject) * MAX_OBJECTS));
    if (!records) {
        // The old block is already freed here; entries left set would pass for a live pool.
        for (GameObject*& entry : ObjectPool) entry = nullptr;
        return -1;
    }
    for (int i = 0; i < MAX_OBJECTS; ++i) ObjectPool[i] = records + i;
    // Zeroed records have kind 0, which makes every slot free.
    std::memset(records, 0, sizeof(GameObject) * MAX_OBJECTS);
    return 0;
}

void FreeObjectPool() {
    if (!ObjectPool[0]) return;
    std::free(ObjectPool[0]);
    // The other entries point into the released block; clearing them keeps nothing dangling.
    for (GameObject*& entry : ObjectPool) entry = nullptr;
}

static const SpriteImage* ImageOfKind(int kind) {
    switch (kind) {
    case OBJ_ROBOT: return &RobotImage;
    case OBJ_BLUEBLOB: return &BlueBlobImage;
    case OBJ_REDBLOB: return &RedBlobImage;
    case OBJ_FIREBLOB: return &FireBlobImage;
    case OBJ_SHOT1: return &Shot1Image;
    case OBJ_SHOT2: return &Shot2Image;
    case OBJ_SHOT3: return &Shot3Image;
    case OBJ_PARTICLE: return &ExplosionImage;
    case OBJ_ALIENSHOT: return &AlienShotImage;
    default: return nullptr;
    }
}

// Bytes from a shot sheet's pixels to its glow masks: the second half of its frames.
static int32_t GlowOffsetOf(const SpriteImage& image) {
    // At one byte per pixel, a sheet 16 wide with 8 frames of 20 rows gives 16 * 20 * 4 = 1280.
    return SheetWidth(image) * SheetFrameHeight(image) * (SheetFrameCount(image) / 2);
}

// Returns null when all slots are taken or no pool can be made.
GameObject* AllocObject(int kind) {
    if (!ObjectPool[0] && CreateObjectPool() != 0) return nullptr;
    GameObject* o = nullptr;
    for (int slot = 0; slot < MAX_OBJECTS; ++slot) {
        if (ObjectPool[slot]->kind == 0) {
            o = ObjectPool[slot];
            break;
        }
    }
    if (!o) return nullptr;
    std::memset(o, 0, sizeof(GameObject));
    o->kind = int8_t(kind);

    const SpriteImage* image = ImageOfKind(kind);
    switch (kind) {
    case OBJ_BLUEBLOB:
    case OBJ_REDBLOB:
    case OBJ_FIREBLOB:
        o->flags = OBJF_ANIMATED;
        o->animMode = ANIM_BACKWARD;
        // Gives 3 to 6 ticks. The draw advances the shared generator, so adding or dropping one
        // changes every later random number of a replay.
        o->frameTicks = 3 + vx::rand() % 4;
        o->frameCount = SheetFrameCount(*image);
        break;
    case OBJ_SHOT1:
    case OBJ_SHOT2:
        o->flags = OBJF_NOSHADOW | OBJF_GLOW;
        o->glowOffset = GlowOffsetOf(*image);
        break;
    case OBJ_SHOT3:
        o->flags = OBJF_ANIMATED | OBJF_NOSHADOW | OBJF_GLOW;
        o->animMode = ANIM_PULSE;
        o->frameTicks = 3;
        // Only the first half of the sheet is animated; the rest holds the glow masks.
        o->frameCount = SheetFrameCount(*image) / 2;
        o->glowOffset = GlowOffsetOf(*image);
        break;
    case OBJ_PARTICLE:
        o->flags = OBJF_ANIMATED | OBJF_NOSHADOW | OBJF_ONESHOT | OBJF_NOHIT;
        o->animMode = ANIM_FORWARD;
        o->frameTicks = 5;
        o->frameTimer = 5;
        o->frameCount = SheetFrameCount(*image);
        break;
    case OBJ_ALIENSHOT:
        o->flags = OBJF_ANIMATED;
        o->animMode = ANIM_BACKWARD;
        o->frameTicks = 8 + vx::rand() % 4;
        o->frameCount = SheetFrameCount(*image);
        break;
    default:
        break;
    }
    if (image) {
        o->width = SheetWidth(*image);
        o->height = SheetFrameHeight(*image);
        o->surface = image->surface;
    }
    return o;
}
