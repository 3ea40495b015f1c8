// The depth-sorted list of live, visible objects, rebuilt every tick, and the sprite animation step.
#include "game/depth_list.h"

#include <cstdlib>

DepthEntry DepthList[MAX_OBJECTS];
int32_t depthCount = 0;

int CompareDepth(const void* a, const void* b) {
    const DepthEntry* first = static_cast<const DepthEntry*>(a);
    const DepthEntry* second = static_cast<const DepthEntry*>(b);
    return second->bottom - first->bottom;
}

void SortObjects() {
    int n = 0;
    if (ObjectPool[0]) {
        for (int slot = 0; slot < MAX_OBJECTS; ++slot) {
            const GameObject* o = ObjectPool[slot];
            if (o->kind != 0 && !(o->flags & OBJF_HIDDEN)) {
                DepthList[n].bottom = o->y + o->height;
                DepthList[n].slot = slot;
                ++n;
            }
        }
    }
    if (n > 1) std::qsort(DepthList, size_t(n), sizeof(DepthEntry), CompareDepth);
    depthCount = n;
}

// Source row of each step of the pulse cycle: up through the first four frames and back.
static const int kPulseRows[6] = {0, 1, 2, 3, 2, 1};

void AnimateObjects() {
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* o = ObjectPool[DepthList[n].slot];
        if (o->kind == 0 || !(o->flags & OBJF_ANIMATED)) continue;
        if (--o->frameTimer >= 0) continue;
        o->frameTimer = o->frameTicks;
        switch (o->animMode) {
        case ANIM_BACKWARD:
            if (--o->frame < 0) {
                if (o->flags & OBJF_ONESHOT) {
                    o->kind = 0;
                    continue;
                }
                o->frame = o->frameCount - 1;
            }
            o->frameY = o->frame * o->height;
            break;
        case ANIM_FORWARD:
            if (++o->frame >= o->frameCount) {
                if (o->flags & OBJF_ONESHOT) {
                    o->kind = 0;
                    continue;
                }
                o->frame = 0;
            }
            o->frameY = o->frame * o->height;
            break;
        case ANIM_PULSE:
            if (++o->frame > 5 || o->frame < 0) o->frame = 0;
            o->frameY = kPulseRows[o->frame] * o->height;
            break;
        default:
            break;
        }
    }
}
