// Weapons: press-only fire and switch, cooldowns, ammunition, the full pool, regrowth, shot set-up.
#include "device/input.h"
#include "fixtures/game_fixture.h"
#include "game/player.h"
#include "game/weapons.h"
#include "fixtures/sounds.h"

// Feeds control words straight to HandleWeaponControls, one call per tick, and checks the shots,
// ammunition, cooldown and sounds that follow. SetUp puts the robot at a fixed place and moves the
// mark of the sound record, and tests that loop over weapons call it again for a fresh start in
// each round. Hold reduces a run of words, often built by Repeat, to the ticks that fired. Other
// tests call FireWeapon or RegenerateAmmo directly, past the key handling. The first-tick test
// stands outside the fixture and builds its own world, because SetUp would overwrite the robot's
// starting position.
class WeaponsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The positions expected in ShotsStartWhereTheTableSays are offsets from this point: the
        // first weapon's 510, 714 is 10 right and 14 down.
        playerObject->x = 500;
        playerObject->y = 700;
        playerObject->direction = 2;
        ClearPlayedSounds();
    }
    // Runs the controls of one tick per entry; returns the ticks (0-based) in which a shot appeared.
    std::vector<int> Hold(const std::vector<int>& words) {
        std::vector<int> fired;
        for (size_t i = 0; i < words.size(); ++i) {
            int before = Shots();
            // Nothing else runs between the two counts, so a rise is a shot fired by this word.
            HandleWeaponControls(words[i]);
            if (Shots() > before) fired.push_back(int(i));
        }
        return fired;
    }
    int Shots() { return CountKind(OBJ_SHOT1) + CountKind(OBJ_SHOT2) + CountKind(OBJ_SHOT3); }
};

static std::vector<int> Repeat(int word, int n) { return std::vector<int>(size_t(n), word); }

// With a cooldown of 20, a fire key that repeated would give shots at ticks 0, 20, 40, 60 and 80;
// one shot takes the ammunition from 99 to 98.
TEST_F(WeaponsTest, HoldingFireFiresOnce) {
    EXPECT_EQ(Hold(Repeat(CTRL_FIRE, 100)), std::vector<int>{0});
    EXPECT_EQ(g.ammo[0], 98);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_LASER});
}

TEST_F(WeaponsTest, FireRepeatFiresHeldFireAtEachWeaponsCooldown) {
    const int cooldowns[3] = {20, 10, 16};
    for (int weapon = 0; weapon < 3; ++weapon) {
        SetUp();
        g.weapon = weapon;
        SetFireRepeat(true);
        // For the first weapon this is 61 held ticks, 0 to 60, just enough for shots at 0, 20, 40
        // and 60.
        std::vector<int> words = Repeat(CTRL_FIRE, 3 * cooldowns[weapon] + 1);
        words.push_back(0);   // released: nothing more
        words.push_back(0);
        std::vector<int> fired = Hold(words);
        // Turned off before the next round and the last part of the test, which needs press-only
        // fire.
        SetFireRepeat(false);
        std::vector<int> expected;
        for (int k = 0; k <= 3; ++k) expected.push_back(k * cooldowns[weapon]);
        EXPECT_EQ(fired, expected) << "weapon " << weapon;
    }
    // Off again: press-only, as ever.
    SetUp();
    EXPECT_EQ(Hold(Repeat(CTRL_FIRE, 50)), std::vector<int>{0});
}

TEST_F(WeaponsTest, CooldownsLetAFreshPressFireNTicksAfterTheLastShot) {
    for (int weapon = 0; weapon < 3; ++weapon) {
        const int cooldown = (int[]){20, 10, 16}[weapon];
        // Tries both sides of the limit: for a cooldown of 20, second presses at ticks 18 and 19
        // are lost, those at 20 and 21 fire.
        for (int gap = cooldown - 2; gap <= cooldown + 1; ++gap) {
            SetUp();
            g.weapon = weapon;
            // Press at tick 0, release, press again at tick `gap`.
            std::vector<int> words(size_t(gap) + 1, 0);
            words[0] = CTRL_FIRE;
            words[size_t(gap)] = CTRL_FIRE;
            std::vector<int> expected = {0};
            if (gap >= cooldown) expected.push_back(gap);
            EXPECT_EQ(Hold(words), expected) << "weapon " << weapon << " gap " << gap;
            // A press lost to the cooldown does not fire when it ends either.
            if (gap < cooldown) {
                // The last word above left fire held, so these 30 ticks continue the same press,
                // well past the end of the longest cooldown.
                EXPECT_EQ(Hold(Repeat(CTRL_FIRE, 30)), std::vector<int>{});
            }
        }
    }
}

TEST_F(WeaponsTest, CooldownRunsDownInEveryTick) {
    HandleWeaponControls(CTRL_FIRE);
    // The tick that fires already counts one down from 20, so 19 more ticks reach 0 and tick 20 is
    // the first that can fire again.
    EXPECT_EQ(g.fireCooldown, 19);
    for (int i = 0; i < 19; ++i) HandleWeaponControls(0);
    EXPECT_EQ(g.fireCooldown, 0);
    HandleWeaponControls(0);
    EXPECT_EQ(g.fireCooldown, 0);
}

TEST_F(WeaponsTest, EmptyAmmunitionDoesNothingUntilAnotherWeaponIsChosen) {
    g.weapon = 1;
    g.ammo[1] = 0;
    HandleWeaponControls(CTRL_FIRE);
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(g.fireCooldown, 0);
    EXPECT_TRUE(PlayedSounds().empty());
    HandleWeaponControls(0);
    HandleWeaponControls(CTRL_SWITCH);
    EXPECT_EQ(g.weapon, 2);
    HandleWeaponControls(CTRL_FIRE);
    EXPECT_EQ(CountKind(OBJ_SHOT3), 1);
    EXPECT_EQ(g.ammo[2], 19);
    // A count below zero must be treated as empty too. The cooldown is cleared and fire released
    // first, so that only the ammunition can stop this press.
    g.ammo[2] = -3;
    g.fireCooldown = 0;
    HandleWeaponControls(0);
    HandleWeaponControls(CTRL_FIRE);
    EXPECT_EQ(CountKind(OBJ_SHOT3), 1);
}

TEST_F(WeaponsTest, SwitchActsOnThePressAndCyclesThroughThree) {
    HandleWeaponControls(CTRL_SWITCH);
    EXPECT_EQ(g.weapon, 1);
    // Another control joining the held switch changes the word but is no new press of the switch.
    for (int i = 0; i < 50; ++i) HandleWeaponControls(CTRL_SWITCH | CTRL_UP);
    EXPECT_EQ(g.weapon, 1);
    HandleWeaponControls(0);
    HandleWeaponControls(CTRL_SWITCH);
    EXPECT_EQ(g.weapon, 2);
    HandleWeaponControls(0);
    HandleWeaponControls(CTRL_SWITCH);
    EXPECT_EQ(g.weapon, 0);
    // Fire and switch together: the shot is of the weapon held before the switch.
    HandleWeaponControls(0);
    HandleWeaponControls(CTRL_FIRE | CTRL_SWITCH);
    EXPECT_EQ(CountKind(OBJ_SHOT1), 1);
    EXPECT_EQ(g.weapon, 1);
    EXPECT_EQ(g.fireHeld, 1);
    EXPECT_EQ(g.switchHeld, 1);
}

TEST_F(WeaponsTest, ShotsStartWhereTheTableSays) {
    struct Case {
        int weapon, kind, x, y, speed;
    } cases[] = {
        {0, OBJ_SHOT1, 510, 714, 3},
        {1, OBJ_SHOT2, 499, 704, 5},
        {2, OBJ_SHOT3, 500, 704, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        g.weapon = c.weapon;
        playerObject->direction = 3;
        FireWeapon(playerObject);
        std::vector<GameObject*> shots = ObjectsOfKind(c.kind);
        ASSERT_EQ(shots.size(), 1u);
        GameObject* s = shots[0];
        EXPECT_EQ(s->x, c.x);
        EXPECT_EQ(s->y, c.y);
        EXPECT_EQ(s->direction, 3);
        EXPECT_EQ(s->behaviour, BHV_PROJECTILE);
        EXPECT_EQ(s->timer, 60);
        EXPECT_EQ(s->dx, c.speed);
        EXPECT_EQ(s->dy, c.speed);
        // Only the second weapon's sheet has frames by direction: direction 3 is group 3, so 3 *
        // 12 = 36.
        EXPECT_EQ(s->frameY, c.weapon == 1 ? 3 * SHOT2_H : 0);
    }
}

// Fire is handled inside the first tick's MovePlayer before the robot object moves: the shot must
// still leave from the robot at the start, not from the world's corner.
TEST(FirstTick, AShotFiredOnAGamesFirstTickLeavesFromTheRobot) {
    InstallTestSprites();
    MakeTestMap();
    StartTestGame();
    EXPECT_EQ(playerObject->x, gameState.playerX);
    EXPECT_EQ(playerObject->y, gameState.playerY);
    MovePlayer(CTRL_FIRE);
    std::vector<GameObject*> shots = ObjectsOfKind(OBJ_SHOT1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NEAR(shots[0]->x, 800, 32);
    EXPECT_NEAR(shots[0]->y, 1520, 32);
    FreeObjectPool();
    RemoveTestMap();
    RemoveTestSprites();
}

TEST_F(WeaponsTest, SecondWeaponOrientationByDirection) {
    // Directions four apart share a group: 1 and 5 both use group 2, at frameY 24.
    const int groups[8] = {0, 2, 1, 3, 0, 2, 1, 3};
    for (int direction = 0; direction < 8; ++direction) {
        SetUp();
        g.weapon = 1;
        playerObject->direction = uint8_t(direction);
        FireWeapon(playerObject);
        EXPECT_EQ(ObjectsOfKind(OBJ_SHOT2).at(0)->frameY, groups[direction] * SHOT2_H) << direction;
    }
}

TEST_F(WeaponsTest, AFullPoolLosesTheShotButSpendsAmmunitionAndCooldown) {
    // Takes slots until AllocObject returns null, so that FireWeapon finds none for its shot.
    while (AllocObject(OBJ_PARTICLE)) {
    }
    FireWeapon(playerObject);
    EXPECT_EQ(g.ammo[0], 98);
    EXPECT_EQ(g.fireCooldown, 20);
    EXPECT_TRUE(PlayedSounds().empty());
}

TEST_F(WeaponsTest, FirstWeaponRegrowsOneShotEvery101Ticks) {
    // A new game starts at 99 with the countdown at 0: the first tick reloads it, nothing grows.
    RegenerateAmmo();
    EXPECT_EQ(g.ammo[0], 99);
    EXPECT_EQ(g.ammoRegenCountdown, 100);
    g.ammo[0] = 97;
    g.ammo[1] = 3;
    g.ammo[2] = 4;
    int grownAt[2] = {0, 0}, n = 0;
    // The countdown stands at 100 here, so the 101st call is the first to grow a shot: 97 becomes
    // 98 at tick 101 and 99 at tick 202. Running on to 400 passes tick 303, where a third would be
    // due, and shows that growth stops at 99.
    for (int tick = 1; tick <= 400; ++tick) {
        int before = g.ammo[0];
        RegenerateAmmo();
        if (g.ammo[0] > before && n < 2) grownAt[n++] = tick;
    }
    EXPECT_EQ(grownAt[0], 101);
    EXPECT_EQ(grownAt[1], 202);
    EXPECT_EQ(g.ammo[0], 99);
    EXPECT_EQ(g.ammo[1], 3);
    EXPECT_EQ(g.ammo[2], 4);
}
