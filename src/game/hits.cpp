// Player shots against enemies: the box query, rewards, explosion bursts and red blobs' fire blobs.
#include "game/hits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "device/sound.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/random.h"

// Red, blue and fire blobs and enemy shots, as one bit per kind (all kinds are below 32).
constexpr uint32_t HITTABLE_KINDS = 1u << OBJ_REDBLOB | 1u << OBJ_BLUEBLOB | 1u << OBJ_FIREBLOB | 1u << OBJ_ALIENSHOT;

static bool IsHittable(const GameObject* o) {
    const uint32_t kind = uint32_t(uint8_t(o->kind));
    return (kind < 32) & bool(HITTABLE_KINDS >> (kind & 31) & 1u) & !(o->flags & OBJF_NOHIT);
}

// Whether the box touches the object; the upper quarter of a sprite is out of reach.
static bool Touches(const GameObject* o, int left, int top, int right, int bottom) {
    return (left <= o->x + o->width) & (right >= o->x) & (top <= o->y + o->height) &
           (bottom >= o->y + o->height / 4);
}

GameObject* FindObjectInBox(int left, int top, int right, int bottom) {
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* o = ObjectPool[DepthList[n].slot];
        if (Touches(o, left, top, right, bottom) && IsHittable(o)) return o;
    }
    return nullptr;
}

// The hit boxes of the listed objects, copied once per CheckShotHits so that each shot's search is
// a tight scan; it answers exactly as FindObjectInBox. Within CheckShotHits objects are only freed
// or made, never moved: a copy that still matches is checked against its object (which may have
// been freed since), and a fire blob made in a listed slot refreshes that slot's copy.
namespace {
struct HitBoxes {
    int32_t right[MAX_OBJECTS], left[MAX_OBJECTS], bottom[MAX_OBJECTS], quarter[MAX_OBJECTS];
    int32_t hittable[MAX_OBJECTS];
    int32_t entryOfSlot[MAX_OBJECTS];
};
}  // namespace
static HitBoxes boxes;

static void CopyBox(int n) {
    const GameObject* o = ObjectPool[DepthList[n].slot];
    boxes.right[n] = o->x + o->width;
    boxes.left[n] = o->x;
    boxes.bottom[n] = o->y + o->height;
    boxes.quarter[n] = o->y + o->height / 4;
    boxes.hittable[n] = IsHittable(o) ? -1 : 0;
}

static void CopyBoxes() {
    for (int slot = 0; slot < MAX_OBJECTS; ++slot) boxes.entryOfSlot[slot] = -1;
    for (int n = 0; n < depthCount; ++n) {
        CopyBox(n);
        boxes.entryOfSlot[DepthList[n].slot] = n;
    }
}

static void RefreshBoxOf(const GameObject* o) {
    const int n = boxes.entryOfSlot[o - ObjectPool[0]];
    if (n >= 0) CopyBox(n);
}

// A copied box that still matches is checked against its object; one that no longer does (freed or
// replaced since the copy) is copied afresh and the search goes on.
static GameObject* CheckCopied(int n, int left, int top, int right, int bottom) {
    GameObject* o = ObjectPool[DepthList[n].slot];
    if (Touches(o, left, top, right, bottom) && IsHittable(o)) return o;
    CopyBox(n);
    return nullptr;
}

static GameObject* FindInCopiedBoxes(int left, int top, int right, int bottom) {
    int n = depthCount;
#if defined(__SSE2__)
    // Four entries a step, from the back of the list to the front, as FindObjectInBox goes.
    const __m128i vLeft = _mm_set1_epi32(left), vTop = _mm_set1_epi32(top);
    const __m128i vRight = _mm_set1_epi32(right), vBottom = _mm_set1_epi32(bottom);
    for (; n >= 4; n -= 4) {
        const int base = n - 4;
        auto at = [base](const int32_t* a) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + base)); };
        __m128i miss = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(vLeft, at(boxes.right)), _mm_cmpgt_epi32(at(boxes.left), vRight)),
                                    _mm_or_si128(_mm_cmpgt_epi32(vTop, at(boxes.bottom)), _mm_cmpgt_epi32(at(boxes.quarter), vBottom)));
        int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(miss, at(boxes.hittable))));
        for (int bit = 3; found && bit >= 0; --bit) {
            if (!(found >> bit & 1)) continue;
            if (GameObject* o = CheckCopied(base + bit, left, top, right, bottom)) return o;
        }
    }
#endif
    for (--n; n >= 0; --n) {
        const int32_t near = (left <= boxes.right[n]) & (right >= boxes.left[n]) & (top <= boxes.bottom[n]) &
                             (bottom >= boxes.quarter[n]);
        if (!(near & boxes.hittable[n])) continue;
        if (GameObject* o = CheckCopied(n, left, top, right, bottom)) return o;
    }
    return nullptr;
}

// Offset of a particle centre along one axis: inside the box shrunk by 4 pixels on each side, or the
// box's centre when the object is too small to shrink.
static int BurstOffset(int size) {
    int r = vx::rand();
    return size > 8 ? 4 + r % (size - 8) : size / 2;
}

void BurstParticles(GameObject* object, int count) {
    for (int i = 0; i < count; ++i) {
        GameObject* p = AllocObject(OBJ_PARTICLE);
        if (!p) continue;
        p->frameTimer = vx::rand() % 20;
        p->frameTicks = 3 + vx::rand() % 8;
        p->x = object->x + BurstOffset(object->width) - p->width / 2;
        p->y = object->y + BurstOffset(object->height) - p->height / 2;
    }
    PlaySoundSlot(SND_EXPLOSION);
}

struct Reward {
    int score;
    int particles;
};

static Reward RewardFor(int kind) {
    switch (kind) {
    case OBJ_ALIENSHOT: return {15, 1};
    case OBJ_BLUEBLOB: return {125, 12};
    case OBJ_FIREBLOB: return {50, 5};
    default: return {90, 8};   // red blob
    }
}

static bool IsPlayerShot(int kind) { return kind == OBJ_SHOT1 || kind == OBJ_SHOT2 || kind == OBJ_SHOT3; }

// A red blob bursts into 0..3 fire blobs thrown from the shot's centre.
static void ThrowFireBlobs(const GameObject* shot) {
    const int k = vx::rand() % 4;
    for (int i = 0; i < k; ++i) {
        GameObject* f = AllocObject(OBJ_FIREBLOB);
        if (!f) continue;
        f->behaviour = BHV_THROWN;
        f->direction = 8;
        f->x = shot->x + shot->width / 2 - f->width / 2;
        f->y = shot->y + shot->height / 2 - f->height / 2;
        f->timer = 20 + vx::rand() % 100;
        f->dx = 2 - vx::rand() % 5;
        f->dy = 2 - vx::rand() % 5;
        RefreshBoxOf(f);
    }
}

void CheckShotHits() {
    GameState& g = gameState;
    CopyBoxes();
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* s = ObjectPool[DepthList[n].slot];
        if (!IsPlayerShot(s->kind)) continue;
        GameObject* v = FindInCopiedBoxes(s->x + 4, s->y + 12, s->x + s->width - 4, s->y + s->height + 8);
        if (!v) continue;
        const bool passesThrough = s->kind == OBJ_SHOT2;
        const bool redBlob = v->kind == OBJ_REDBLOB;
        if (!passesThrough && !redBlob) s->kind = 0;
        const Reward reward = RewardFor(v->kind);
        g.score += reward.score;
        if (v->kind == OBJ_REDBLOB || v->kind == OBJ_BLUEBLOB) --g.enemyCount;
        BurstParticles(v, reward.particles);
        v->kind = 0;
        if (redBlob) {
            ThrowFireBlobs(s);
            if (!passesThrough) s->kind = 0;
        }
    }
}
