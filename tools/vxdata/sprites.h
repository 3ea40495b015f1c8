// Sprite sheets: robot, blobs, shots with their glow masks, explosion, HUD icons, warp source.
#pragma once
#include "art.h"

struct Sheet {
    int width = 0, frameHeight = 0;
    std::vector<Img> frames;
};
Bytes SheetBytes(const Sheet& sheet);

Sheet RobotSheet();
// The robot ray-traced at any size: scale in pixels per unit, origin = screen point of its feet.
Img RenderRobot(int direction, double scale, double originU, double originW, int width, int height);
Sheet BlobSheet(bool red);
Sheet FireBlobSheet();
Sheet Shot1Sheet();
Sheet Shot2Sheet();
Sheet Shot3Sheet();
Sheet AlienShotSheet();
Sheet ExplosionSheet();
Sheet IconSheet();
Img WarpSourceImage();   // 256 x 256, tiles seamlessly
// The robot's head, also the font's life marker; size x size pixels, 0 transparent.
Img RobotHead(int width, int height);
// Adds a 1-pixel outline in the darkest shades of each neighbour's own ramp.
void Outline(Img& img, int shade = 1);
