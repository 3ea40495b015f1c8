// Reading a chunked "FORM"/"FMAP" map file into the LevelMap.
#pragma once
#include <cstddef>
#include <cstdint>

struct VideoDevice;

// 0 on success, -1 on failure with levelMap.loadError set; the image is only read.
int LoadLevelMap(const uint8_t* image, size_t size, VideoDevice* directDraw);
// Why the last load failed, in words ("" after a success).
const char* LevelMapErrorText();
