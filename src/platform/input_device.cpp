// What every input backend shares: the keyboard's identity, the two data formats, the axis scaling and handing out the presses noted.
#include "platform/input_device.h"

#include <cmath>
#include <cstring>

// Defines the keyboard's identity and the two state layouts, and gives the backends the arithmetic
// for axes and the hand-over of noted presses.
const Guid GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const DataFormat c_dfDIKeyboard = {256, DIDEVTYPE_KEYBOARD};
const DataFormat c_dfDIJoystick = {uint32_t(sizeof(JoyState)), DIDEVTYPE_JOYSTICK};

int32_t ScaleAxis(int32_t raw, int32_t rawMin, int32_t rawMax, uint32_t deadZone, int32_t lMin, int32_t lMax) {
    double inMiddle = (double(rawMin) + double(rawMax)) / 2.0;
    double inHalf = (double(rawMax) - double(rawMin)) / 2.0;
    double outMiddle = (double(lMin) + double(lMax)) / 2.0;
    double outHalf = (double(lMax) - double(lMin)) / 2.0;
    // An axis without travel reads as the middle.
    if (inHalf <= 0) return int32_t(std::floor(outMiddle));
    double n = (double(raw) - inMiddle) / inHalf;
    if (n > 1) n = 1;
    if (n < -1) n = -1;
    // With a full dead zone the test below always returns, so 1.0 - zone is never a zero divisor.
    double zone = deadZone >= 10000 ? 1.0 : deadZone / 10000.0;
    double magnitude = std::fabs(n);
    if (magnitude <= zone) return int32_t(std::floor(outMiddle));
    // With deadZone 2400, a reading 0.62 of the way out gives (0.62 - 0.24) / 0.76 = 0.5.
    double m = (magnitude - zone) / (1.0 - zone);
    double out = outMiddle + (n < 0 ? -m : m) * outHalf;
    long v = std::lround(out);
    if (v < lMin) v = lMin;
    if (v > lMax) v = lMax;
    return int32_t(v);
}

void HandOutPresses(bool keyboard, uint8_t presses[256], void* state) {
    if (keyboard) {
        std::memcpy(state, presses, 256);
    } else {
        JoyState s{};
        // Zero would mean a hat held up, so centred must be set explicitly.
        for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
        std::memcpy(s.rgbButtons, presses, sizeof s.rgbButtons);
        std::memcpy(state, &s, sizeof s);
    }
    // Cleared so that each press is handed out once.
    std::memset(presses, 0, 256);
}
