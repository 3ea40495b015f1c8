// Builds the data set: level, sheets, font and sounds from data/, in the order the pack lists them.
#include "dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "logo.h"
#include "platform/system.h"
#include "sound.h"

bool BuildDataSet(const std::string& dataDir, DataSet* set) {
    Settings settings;
    if (!LoadSettings(dataDir + "/recipes.txt", &settings)) return false;
    // A copy of the sources on a system without that font installed (the Windows zip) carries the
    // face beside them: it is looked for there under its file name.
    auto face = settings.values.find("font.face");
    if (face != settings.values.end() && !NameExists(face->second)) {
        std::string beside = dataDir + "/" + face->second.substr(face->second.find_last_of("/\\") + 1);
        if (NameExists(beside)) face->second = beside;
    }
    // Each level has a look of its own: its blocks and its palette. The palettes keep the ramps the
    // sprites and the font are drawn in, so every sheet reads the same on every level.
    set->levels = {{"LEVEL01.FMP", "level.txt", "palette.txt", {}, {}},
                   {"LEVEL02.FMP", "level2.txt", "palette2.txt", {}, {}},
                   {"LEVEL03.FMP", "level3.txt", "palette3.txt", {}, {}}};
    for (LevelEntry& level : set->levels) {
        if (!LoadPalette(dataDir + "/" + level.palette, &level.colours)) return false;
        if (!BuildLevel(dataDir + "/" + level.map, &level.build)) return false;
        set->files.push_back({level.file, WriteLevelFile(level.build, level.colours)});
    }
    set->palette = set->levels[0].colours;
    set->level = set->levels[0].build;

    set->sheets = {
        {"ROBOT.GFX", RobotSheet()},        {"REDBLOB.GFX", BlobSheet(true)},
        {"BLUEBLOB.GFX", BlobSheet(false)}, {"FIREBLOB.GFX", FireBlobSheet()},
        {"BULLET1.GFX", Shot1Sheet()},      {"BULLET2.GFX", Shot2Sheet()},
        {"BULLET3.GFX", Shot3Sheet()},      {"ALBLT1.GFX", AlienShotSheet()},
        {"EXPLODE1.GFX", ExplosionSheet()}, {"VXICONS.GFX", IconSheet()},
    };
    Img warp = WarpSourceImage();
    set->sheets.push_back({"PARALAYR.GFX", Sheet{256, 256, {warp}}});
    for (auto& [name, sheet] : set->sheets) set->files.push_back({name, SheetBytes(sheet)});

    if (!BuildFont(settings, &set->glyphs)) return false;
    set->files.push_back({"ARB11I.FNT", FontBytes(set->glyphs)});

    Wave laser = LaserSound(settings), boom = ExplosionSound(settings), door = DoorSound(settings),
         thud = ThudSound(settings), m1, m3;
    std::string score = dataDir + "/music.txt";
    if (!RenderPhrase(score, "short", settings.num("music.short_seconds", 1.93), &m1)) return false;
    if (!RenderPhrase(score, "long", settings.num("music.long_seconds", 7.58), &m3)) return false;
    double fade = settings.num("sound.fade_seconds", 0.003);
    for (Wave* w : {&laser, &boom, &door, &thud, &m1, &m3}) FadeEnds(*w, fade);
    // Both phrases share one gain so the tune keeps its level from phrase to phrase.
    double musicGain = PeakGain({&m1, &m3}, settings.num("music.peak_db", -15.5));
    struct Sound {
        const char* name;
        const Wave* wave;
        double gain;
    } sounds[] = {
        {"LASR1.WAV", &laser, PeakGain({&laser}, settings.num("laser.peak_db", -14))},
        {"EXPL1S.WAV", &boom, PeakGain({&boom}, settings.num("explosion.peak_db", -14))},
        {"SPACDOOR.WAV", &door, PeakGain({&door}, settings.num("door.peak_db", -14))},
        {"THUD1.WAV", &thud, PeakGain({&thud}, settings.num("thud.peak_db", -14))},
        {"VXM01.WAV", &m1, musicGain},
        {"VXM03.WAV", &m3, musicGain},
    };
    // Every slot plays at full volume and the game cannot turn one down, so the loudest moment is
    // all four effects over one music phrase (a slot sounds once at a time; the phrases never overlap).
    double worst = musicGain * std::max(PeakOf(m1), PeakOf(m3));
    for (int i = 0; i < 4; ++i) worst += sounds[i].gain * PeakOf(*sounds[i].wave);
    if (worst >= 1) {
        std::fprintf(stderr, "vxdata: the sound peaks add up to %.2f dBFS; lower the levels in recipes.txt\n",
                     20 * std::log10(worst));
        return false;
    }
    for (const Sound& snd : sounds) set->files.push_back({snd.name, WavBytes(*snd.wave, snd.gain)});

    if (!BuildLogo(settings, &set->logo)) return false;
    for (int size : ICON_SIZES) set->icons.push_back(BuildIcon(size));
    return true;
}
