// The depth-sorted list of live, visible objects, rebuilt every tick, and the sprite animation step.
#include "game/depth_list.h"


DepthEntry DepthList[MAX_OBJECTS];
int32_t depthCount = 0;

int CompareDepth(const void* a, const void* b) {
    const DepthEntry* first = static_cast<const DepthEntry*>(a);
    const DepthEntry* second = static_cast<const DepthEntry*>(b);
    return second->bottom - first->bottom;
}

// The list is sorted stably, so that equal bottom edges keep slot order on every machine (the C
// library's qsort leaves their order to the library, and replays must not depend on it), and
// without allocating during play. Bottom edges usually span less than 65536 pixels: then two
// counting passes on the distance below the largest one do it; otherwise a merge sort by
// CompareDepth.
static DepthEntry scratch[MAX_OBJECTS];

static void MergeSortEntries(DepthEntry* entries, int n) {
    DepthEntry* from = entries;
    DepthEntry* to = scratch;
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
            int a = lo, b = mid, out = lo;
            while (a < mid && b < hi) to[out++] = CompareDepth(&from[a], &from[b]) > 0 ? from[b++] : from[a++];
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        DepthEntry* t = from;
        from = to;
        to = t;
    }
    if (from != entries)
        for (int i = 0; i < n; ++i) entries[i] = from[i];
}

// One stable counting pass on an 8-bit digit of (top - bottom), whose values stay below `digits`.
static void CountingPass(const DepthEntry* from, DepthEntry* to, int n, int32_t top, int shift, int digits) {
    int count[257];
    for (int d = 0; d <= digits; ++d) count[d] = 0;
    for (int i = 0; i < n; ++i) ++count[((top - from[i].bottom) >> shift & 255) + 1];
    for (int d = 0; d < digits; ++d) count[d + 1] += count[d];
    for (int i = 0; i < n; ++i) to[count[(top - from[i].bottom) >> shift & 255]++] = from[i];
}

static void SortEntries(DepthEntry* entries, int n) {
    int32_t low = entries[0].bottom, high = entries[0].bottom;
    for (int i = 1; i < n; ++i) {
        low = entries[i].bottom < low ? entries[i].bottom : low;
        high = entries[i].bottom > high ? entries[i].bottom : high;
    }
    const int64_t range = int64_t(high) - low;
    if (range >= 65536) {
        MergeSortEntries(entries, n);
        return;
    }
    CountingPass(entries, scratch, n, high, 0, range < 256 ? int(range) + 1 : 256);
    if (range < 256) {
        for (int i = 0; i < n; ++i) entries[i] = scratch[i];
        return;
    }
    CountingPass(scratch, entries, n, high, 8, int(range >> 8) + 1);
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
    if (n > 1) SortEntries(DepthList, n);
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
