// Builds the data set: level, sheets, font and sounds from data/, in the order the pack lists them.
#include "dataset.h"

#include <cstdio>

#include "logo.h"
#include "sound.h"

bool BuildDataSet(const std::string& dataDir, DataSet* set) {
    Settings settings;
    if (!LoadSettings(dataDir + "/recipes.txt", &settings)) return false;
    if (!LoadPalette(dataDir + "/palette.txt", &set->palette)) return false;
    if (!BuildLevel(dataDir + "/level.txt", &set->level)) return false;
    set->files.push_back({"LEVEL01.FMP", WriteLevelFile(set->level, set->palette)});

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
    double fxDb = settings.num("sound.effects_peak_db", -3.0), musicDb = settings.num("sound.music_peak_db", -4.5);
    set->files.push_back({"LASR1.WAV", WavBytes(laser, PeakGain({&laser}, fxDb))});
    set->files.push_back({"EXPL1S.WAV", WavBytes(boom, PeakGain({&boom}, fxDb))});
    set->files.push_back({"SPACDOOR.WAV", WavBytes(door, PeakGain({&door}, fxDb))});
    set->files.push_back({"THUD1.WAV", WavBytes(thud, PeakGain({&thud}, fxDb))});
    // Both phrases share one gain so the tune keeps its level from phrase to phrase.
    double musicGain = PeakGain({&m1, &m3}, musicDb);
    set->files.push_back({"VXM01.WAV", WavBytes(m1, musicGain)});
    set->files.push_back({"VXM03.WAV", WavBytes(m3, musicGain)});

    if (!BuildLogo(settings, &set->logo)) return false;
    for (int size : ICON_SIZES) set->icons.push_back(BuildIcon(size));
    return true;
}
