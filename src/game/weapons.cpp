// The robot's three weapons: press-only fire and switch, shots, cooldowns and ammunition regrowth.
#include "game/weapons.h"

#include "device/input.h"
#include "device/sound.h"
#include "game/game_state.h"
#include "game/objects.h"

struct Weapon {
    int kind;
    int cooldown;
    int offsetX, offsetY;   // shot position from the robot object's top-left corner
    int speed;
};

static const Weapon kWeapons[3] = {
    {OBJ_SHOT1, 20, 10, 14, 3},
    {OBJ_SHOT2, 10, -1, 4, 5},
    {OBJ_SHOT3, 16, 0, 4, 4},
};

constexpr int SHOT_LIFE_TICKS = 60;

// Orientation group of the second weapon's sheet: vertical, horizontal, rising, falling diagonal.
static const int kShot2Group[8] = {0, 2, 1, 3, 0, 2, 1, 3};

static bool fireRepeat = false;

void SetFireRepeat(bool on) { fireRepeat = on; }
bool FireRepeat() { return fireRepeat; }

void HandleWeaponControls(int controlWord) {
    GameState& g = gameState;
    const bool fire = controlWord & CTRL_FIRE, change = controlWord & CTRL_SWITCH;
    // Held fire tries again every tick with repeat on; the cooldown spaces the shots.
    if (fire && (g.fireHeld == 0 || fireRepeat)) FireWeapon(playerObject);
    if (change && g.switchHeld == 0) {
        if (++g.weapon == 3) g.weapon = 0;
    }
    g.fireHeld = fire ? 1 : 0;
    g.switchHeld = change ? 1 : 0;
    if (g.fireCooldown != 0) --g.fireCooldown;
}

void FireWeapon(GameObject* robot) {
    GameState& g = gameState;
    if (g.fireCooldown != 0) return;
    if (g.ammo[g.weapon] <= 0) return;
    const Weapon& w = kWeapons[g.weapon];
    g.fireCooldown = w.cooldown;
    --g.ammo[g.weapon];
    // A full pool loses the shot; its ammunition and cooldown stay spent.
    GameObject* shot = AllocObject(w.kind);
    if (!shot) return;
    shot->x = robot->x + w.offsetX;
    shot->y = robot->y + w.offsetY;
    shot->direction = robot->direction;
    if (g.weapon == 1) shot->frameY = kShot2Group[robot->direction & 7] * shot->height;
    shot->behaviour = BHV_PROJECTILE;
    shot->timer = SHOT_LIFE_TICKS;
    shot->dx = w.speed;
    shot->dy = w.speed;
    PlaySoundSlot(SND_LASER);
}

void RegenerateAmmo() {
    GameState& g = gameState;
    if (--g.ammoRegenCountdown < 0) {
        g.ammoRegenCountdown = 100;
        if (g.ammo[0] < 99) ++g.ammo[0];
    }
}
