// The animated 64 x 64 warp texture: integer sampling of a doubled 256 x 256 source along a turning grid.
#include "render/warp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/resource_file.h"

uint8_t* warpSource = nullptr;
uint8_t* warpTexture = nullptr;

static WarpState warpState;
static char warpError[512] = "";

static constexpr double ANGLE_UNIT = 0.006135923151367188;   // pi / 512 to ten digits
static constexpr double TABLE_SCALE = 65536.0;
static constexpr double STEP_SCALE = 160000.0;
static constexpr int PRE_ADVANCE = 456;
static constexpr double ANGLE_STEP = 2.0;
static constexpr double PHASE_U_STEP = 40096.0;
static constexpr double PHASE_V_STEP = 49088.0;

static constexpr size_t SOURCE_FILE_BYTES = 16 + 256 * 256;
static constexpr size_t SOURCE_BUFFER_BYTES = 65536 + SOURCE_FILE_BYTES;
static constexpr size_t TEXTURE_BUFFER_BYTES = 16384;

const char* WarpErrorText() { return warpError; }

static int RenderWarpState(WarpState* state, uint8_t* texture, const uint8_t* source);

// The phases go through a 64-bit integer and keep only its low 32 bits, so they wrap instead of
// saturating once they pass 2^31.
static uint32_t PhaseBits(double phase) { return uint32_t(uint64_t(int64_t(phase))); }

// The source file, which must be exactly one 256 x 256 sheet; null (and the reason) otherwise.
static uint8_t* ReadWarpSource() {
    size_t length = 0;
    uint8_t* file = LoadResourceFile("PARALAYR.GFX", nullptr, 0, &length);
    if (!file) {
        std::snprintf(warpError, sizeof warpError, "the warp source: %s", ResourceErrorText());
        return nullptr;
    }
    if (length != SOURCE_FILE_BYTES) {
        std::snprintf(warpError, sizeof warpError,
                      "PARALAYR.GFX is %zu bytes long; the warp source must be exactly %zu bytes "
                      "(a 16-byte header and one 256 x 256 picture)", length, SOURCE_FILE_BYTES);
        std::free(file);
        return nullptr;
    }
    return file;
}

int CreateWarpTexture() {
    FreeWarpTexture();
    warpError[0] = '\0';
    uint8_t* source = static_cast<uint8_t*>(std::malloc(SOURCE_BUFFER_BYTES));
    if (!source) {
        std::snprintf(warpError, sizeof warpError, "out of memory for the warp source");
        return -1;
    }
    uint8_t* file = ReadWarpSource();
    if (!file) {
        std::free(source);
        return -1;
    }
    // The file goes in at byte 65,536 and again at byte 0, so the second copy's last 16 pixels
    // cover the first copy's header and the picture appears twice, one copy below the other,
    // from byte 16 on.
    std::memcpy(source + 65536, file, SOURCE_FILE_BYTES);
    std::memcpy(source, file, SOURCE_FILE_BYTES);
    std::free(file);
    warpSource = source + 16;

    uint8_t* texture = static_cast<uint8_t*>(std::calloc(TEXTURE_BUFFER_BYTES, 1));
    if (!texture) {
        std::snprintf(warpError, sizeof warpError, "out of memory for the warp texture");
        FreeWarpTexture();
        return -1;
    }
    warpTexture = texture + 16;

    if (InitWarpState(&warpState, 64, 64) != 0) {
        std::snprintf(warpError, sizeof warpError, "out of memory for the warp tables");
        FreeWarpTexture();
        return -1;
    }
    // A frame drawn before the first tick shows the picture that tick will show, not a blank.
    RenderWarpState(&warpState, warpTexture, warpSource);
    return 0;
}

void FreeWarpTexture() {
    FreeWarpState(&warpState);
    if (warpSource) {
        std::free(warpSource - 16);
        warpSource = nullptr;
    }
    if (warpTexture) {
        std::free(warpTexture - 16);
        warpTexture = nullptr;
    }
}

int StepWarpTexture(double rate) {
    if (!warpSource || !warpTexture || !warpState.trigTable) return 0;
    return AdvanceWarp(&warpState, warpTexture, warpSource, rate);
}

int InitWarpState(WarpState* state, int width, int height) {
    state->width = width;
    state->height = height;
    state->trigTable = static_cast<int32_t*>(std::malloc(256 * sizeof(int32_t)));
    state->columnOffsets = static_cast<uint16_t*>(std::malloc(2 * size_t(width) * sizeof(uint16_t)));
    if (!state->trigTable || !state->columnOffsets) {
        FreeWarpState(state);
        return -1;
    }
    state->phaseU = 0.0;
    state->phaseV = 0.0;
    state->angle = 0.0;
    for (int i = 0; i < PRE_ADVANCE; ++i) {
        state->angle += ANGLE_STEP;
        state->phaseU += PHASE_U_STEP;
        state->phaseV += PHASE_V_STEP;
    }
    for (int i = 0; i < 128; ++i) {
        double a = double(8 * i) * ANGLE_UNIT;
        state->trigTable[i] = int32_t(std::sin(a) * TABLE_SCALE);
        state->trigTable[128 + i] = int32_t(std::cos(a) * TABLE_SCALE);
    }
    return 0;
}

void FreeWarpState(WarpState* state) {
    std::free(state->trigTable);
    state->trigTable = nullptr;
    std::free(state->columnOffsets);
    state->columnOffsets = nullptr;
}

// The picture of the state as it stands.
static int RenderWarpState(WarpState* state, uint8_t* texture, const uint8_t* source) {
    double r = state->angle * ANGLE_UNIT;
    int32_t rotSin = int32_t(std::sin(r) * STEP_SCALE);
    int32_t rotCos = int32_t(std::cos(r) * STEP_SCALE);
    return RenderWarpRows(rotCos, rotSin, (-rotSin) >> 8, rotCos >> 8, PhaseBits(state->phaseU),
                          PhaseBits(state->phaseV), state, texture, source);
}

int AdvanceWarp(WarpState* state, uint8_t* texture, const uint8_t* source, double rate) {
    int rows = RenderWarpState(state, texture, source);
    state->angle += (10.0 / rate) * ANGLE_STEP;
    state->phaseU += (13.0 / rate) * PHASE_U_STEP;
    state->phaseV += (13.0 / rate) * PHASE_V_STEP;
    return rows;
}

int RenderWarpRows(int32_t rotCos, int32_t rotSin, int32_t columnStep, int32_t rowStep, uint32_t u,
                   uint32_t v, WarpState* state, uint8_t* texture, const uint8_t* source) {
    const int width = state->width;
    const int32_t* sine = state->trigTable;
    const int32_t* cosine = state->trigTable + 128;
    uint16_t* offsets = state->columnOffsets;
    uint16_t* scratch = state->columnOffsets + width;

    // High byte: row displacement (rotation plus the sine wobble); low byte: column displacement.
    uint16_t rowPart = uint16_t((sine[0] >> 8) + rowStep);
    offsets[0] = rowPart;
    for (int x = 1; x < width; ++x) {
        rowPart = uint16_t(rowPart + (sine[x & 127] >> 8) + rowStep);
        offsets[x] = rowPart;
    }
    scratch[0] = 0;
    for (int x = 1; x < width; ++x) scratch[x] = uint16_t(scratch[x - 1] + columnStep);
    for (int x = 0; x < width; ++x) offsets[x] = uint16_t((offsets[x] & 0xFF00) | (scratch[x] >> 8));

    // base < 65,536 and offset < 65,536: every fetch stays inside the doubled 131,072-byte picture.
    uint8_t* out = texture;
    for (int y = 0; y < state->height; ++y) {
        const uint8_t* base = source + ((v >> 16) & 0xFF) * 256 + ((u >> 16) & 0xFF);
        for (int group = 0; group < width; group += 16) {
            for (int i = 0; i < 16; ++i) out[group + i] = base[offsets[group + i]];
        }
        out += width;
        u = u + uint32_t(cosine[y & 127]) + uint32_t(rotCos);
        v = v + uint32_t(rotSin);
    }
    return state->height;
}
