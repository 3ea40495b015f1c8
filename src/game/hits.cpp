// Player shots against enemies: the box query, rewards, explosion bursts and red blobs' fire blobs.
#include "game/hits.h"

#include "device/sound.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/random.h"

static bool IsHittable(const GameObject* o) {
    if (o->flags & OBJF_NOHIT) return false;
    return o->kind == OBJ_REDBLOB || o->kind == OBJ_BLUEBLOB || o->kind == OBJ_ALIENSHOT ||
           o->kind == OBJ_FIREBLOB;
}

GameObject* FindObjectInBox(int left, int top, int right, int bottom) {
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* o = ObjectPool[DepthList[n].slot];
        if (!IsHittable(o)) continue;
        // The upper quarter of a sprite is out of reach.
        if (left <= o->x + o->width && right >= o->x && top <= o->y + o->height &&
            bottom >= o->y + o->height / 4)
            return o;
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
    }
}

void CheckShotHits() {
    GameState& g = gameState;
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* s = ObjectPool[DepthList[n].slot];
        if (!IsPlayerShot(s->kind)) continue;
        GameObject* v = FindObjectInBox(s->x + 4, s->y + 12, s->x + s->width - 4, s->y + s->height + 8);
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
