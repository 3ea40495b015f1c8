// Block graphics in surfaces of the display's format: creation, upload and restore after a loss.
#pragma once

struct VideoDevice;

int CreateBlockSurfaces(VideoDevice* directDraw);
int UploadBlockGraphics();
int UploadBlockGraphicsViaGdi();
int RestoreBlockSurfaces();
