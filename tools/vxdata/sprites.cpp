// Sprite sheets drawn by a tiny ray caster (robot) and by shaded 2-D shapes (everything else).
#include "sprites.h"

#include <algorithm>
#include <functional>

namespace {

// Draws the game's sprites as palette indices, with index 0 as the empty background. The robot is
// a list of solid primitives: for each pixel a parallel ray is tested against them all, the
// nearest hit is kept, and its normal is turned into a shade of the material's ramp. The other
// pictures are evaluated pixel by pixel from 2-D formulas and noise, mostly with a made-up normal
// for the light, and many get a dark outline as a last step. Shot sheets hold their colour frames
// first and the matching glow masks after them. Noise and random numbers use fixed seeds.
constexpr double PI = 3.14159265358979;

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Norm(V3 a) {
    double l = std::sqrt(Dot(a, a));
    // A zero vector has no direction and is handed back unchanged, which avoids dividing by zero.
    return l > 0 ? a * (1 / l) : a;
}

// Surface looks: a ramp with base shade, or a light that ignores shading.
struct Material {
    int ramp;
    // An unlit surface gets shade base, and full light adds 0.85 * range; emissive materials
    // ignore range.
    double base, range;
    bool emissive = false;
};

struct Hit {
    // Starts beyond anything in the scene, so the first primitive struck is accepted. The
    // intersection functions take a hit only if it is nearer than t, so one Hit passed through all
    // of them ends up with the closest surface.
    double t = 1e9;
    V3 n{0, 0, 1}, p{0, 0, 0};
    // Index of the primitive hit; -1 means the ray reached the background.
    int id = -1;
};

// A primitive in the robot's own frame: x right, y forward, z up.
struct Prim {
    enum Type { ELLIPSOID, BOX, CAPSULE } type;
    V3 a, b;      // centre and radii (ellipsoid), centre and half sizes (box), ends (capsule)
    double r;     // capsule radius
    int material;
};

bool HitEllipsoid(V3 o, V3 d, V3 c, V3 r, Hit* h) {
    // Dividing by the radii turns the ellipsoid into a unit sphere. The direction is scaled too
    // but not normalised again, so t measures the same distance as in the unscaled space and can
    // be compared between primitives.
    V3 oc = {(o.x - c.x) / r.x, (o.y - c.y) / r.y, (o.z - c.z) / r.z};
    V3 dd = {d.x / r.x, d.y / r.y, d.z / r.z};
    double A = Dot(dd, dd), B = Dot(oc, dd), C = Dot(oc, oc) - 1, disc = B * B - A * C;
    if (disc < 0) return false;
    // The smaller root is the side facing the ray's origin.
    double t = (-B - std::sqrt(disc)) / A;
    if (t <= 0 || t >= h->t) return false;
    V3 p = o + d * t;
    h->t = t;
    h->p = p;
    // The normal is the gradient of the ellipsoid's equation, hence the squared radii; the plain
    // direction from the centre would be right only for a sphere.
    h->n = Norm({(p.x - c.x) / (r.x * r.x), (p.y - c.y) / (r.y * r.y), (p.z - c.z) / (r.z * r.z)});
    return true;
}

bool HitBox(V3 o, V3 d, V3 c, V3 half, Hit* h) {
    // Cuts the ray against three pairs of parallel planes: tmin is the latest entry and tmax the
    // earliest exit, and the box is hit only if entry comes before exit.
    double tmin = -1e9, tmax = 1e9;
    int axis = 0;
    double oa[3] = {o.x - c.x, o.y - c.y, o.z - c.z}, da[3] = {d.x, d.y, d.z}, ha[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of planes never crosses them, so it either misses or leaves the
        // interval untouched; this also avoids dividing by almost zero.
        if (std::abs(da[i]) < 1e-9) {
            if (std::abs(oa[i]) > ha[i]) return false;
            continue;
        }
        double t1 = (-ha[i] - oa[i]) / da[i], t2 = (ha[i] - oa[i]) / da[i];
        if (t1 > t2) std::swap(t1, t2);
        // The plane entered last is the face that is seen, so its axis gives the normal.
        if (t1 > tmin) tmin = t1, axis = i;
        tmax = std::min(tmax, t2);
    }
    // An entry at or behind the origin is refused, so a ray starting inside the box does not hit
    // it.
    if (tmin > tmax || tmin <= 0 || tmin >= h->t) return false;
    h->t = tmin;
    h->p = o + d * tmin;
    double n[3] = {0, 0, 0};
    // The sign opposes the ray, so the normal points out of the box toward the origin.
    n[axis] = da[axis] > 0 ? -1 : 1;
    h->n = {n[0], n[1], n[2]};
    return true;
}

bool HitCapsule(V3 o, V3 d, V3 a, V3 b, double r, Hit* h) {
    V3 ba = b - a, oa = o - a;
    double baba = Dot(ba, ba), bard = Dot(ba, d), baoa = Dot(ba, oa), rdoa = Dot(d, oa), oaoa = Dot(oa, oa);
    // Quadratic for an endless cylinder around the line from a to b, multiplied through by the
    // squared axis length. It assumes d has length 1, and a and b must differ because the axis
    // length is a divisor below.
    double A = baba - bard * bard, B = baba * rdoa - baoa * bard, C = baba * oaoa - baoa * baoa - r * r * baba;
    double disc = B * B - A * C;
    double t = -1;
    if (disc >= 0) {
        t = (-B - std::sqrt(disc)) / A;
        // Position along the axis in units where 0 is a and baba is b. Outside that range the
        // cylinder's side does not exist, and the sphere around the nearer end is tried instead.
        double y = baoa + t * bard;
        if (!(y > 0 && y < baba)) {
            V3 oc = y <= 0 ? oa : o - b;
            double Bc = Dot(d, oc), Cc = Dot(oc, oc) - r * r, dc = Bc * Bc - Cc;
            t = dc > 0 ? -Bc - std::sqrt(dc) : -1;
        }
    }
    if (t <= 0 || t >= h->t) return false;
    V3 p = o + d * t;
    V3 pa = p - a;
    // Nearest point of the axis, held between the ends, so that the normal points away from the
    // axis on the side and from the end point on the round caps.
    double k = std::clamp(Dot(pa, ba) / baba, 0.0, 1.0);
    h->t = t;
    h->p = p;
    h->n = Norm(pa - ba * k);
    return true;
}

// Orthographic camera looking down at the world from the south.
struct Camera {
    V3 right{1, 0, 0}, up, toViewer;
    explicit Camera(double elevationDeg) {
        double e = elevationDeg * PI / 180;
        // Together with right these are perpendicular unit vectors. At 48 degrees, up is about (0,
        // 0.74, 0.67): a step north and a step in height both move up the picture, the step north
        // slightly more.
        up = {0, std::sin(e), std::cos(e)};
        toViewer = {0, -std::cos(e), std::sin(e)};
    }
    void Project(V3 p, double* u, double* w) const {
        *u = Dot(p, right);
        *w = -Dot(p, up);
    }
};

V3 RotZ(V3 v, double theta) {
    // theta clockwise from north: local forward (y) turns toward east.
    double c = std::cos(theta), s = std::sin(theta);
    // At PI / 2, forward (0, 1, 0) becomes (1, 0, 0), which is east. A negative angle undoes the
    // turn.
    return {v.x * c + v.y * s, -v.x * s + v.y * c, v.z};
}

}  // namespace

Bytes SheetBytes(const Sheet& sheet) {
    // The frames are joined into one pixel block for the encoder, so each has to measure width by
    // frameHeight, as the sheet states.
    Img all = StackFrames(sheet.frames);
    return BuildSpriteSheet(sheet.width, sheet.frameHeight, int(sheet.frames.size()), all.px);
}

void Outline(Img& img, int shade) {
    // Neighbours are read from an untouched copy; reading the picture being changed would let
    // fresh outline pixels grow outlines of their own. One call therefore adds a ring one pixel
    // wide.
    Img src = img;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (src.at(x, y)) continue;
            int ramp = -1;
            for (int k = 0; k < 4 && ramp < 0; ++k) {
                // The pixel below is asked first, then left, right and above; the first coloured
                // one decides the ramp.
                static const int dx[4] = {0, -1, 1, 0}, dy[4] = {1, 0, 0, -1};
                uint8_t c = src.get(x + dx[k], y + dy[k]);
                // Index 255 lends no ramp, so an empty pixel beside pure white alone stays empty.
                if (c && c != 255) ramp = RampOf(c);
            }
            if (ramp >= 0) img.at(x, y) = Col(ramp, shade);
        }
}

// --- robot -------------------------------------------------------------------------------------

Img RenderRobot(int direction, double scale, double originU, double originW, int width, int height) {
    // These values index mats below, so both lists must keep the same order.
    enum { M_BRASS, M_BRASS_LIGHT, M_STEEL, M_DARK, M_VISOR, M_GREEN, M_RED, M_MUZZLE, M_HEAD };
    static const Material mats[] = {
        {R_BRASS, 2.5, 11.0}, {R_BRASS, 4.0, 11.0}, {R_STEEL, 2.0, 10.0}, {R_STEEL, 0.5, 6.5},
        {R_CYAN, 12, 0, true}, {R_GREEN, 13, 0, true}, {R_RED, 12, 0, true}, {R_ORANGE, 14, 0, true},
        {R_STEEL, 4.0, 11.0}};
    // Eighth turns clockwise from north: 3 is south-east, half toward the viewer.
    const double theta = direction * PI / 4;
    // Positions matter: entries 0 and 1 are the treads that get ribs, and headId below names the
    // head by its index. Insert new parts at the end or adjust both.
    std::vector<Prim> prims = {
        {Prim::BOX, {-6.5, 0, 3}, {3.0, 8.0, 3}, 0, M_DARK},           // treads
        {Prim::BOX, {6.5, 0, 3}, {3.0, 8.0, 3}, 0, M_DARK},
        {Prim::BOX, {0, 0, 7.5}, {4.5, 3.5, 2.2}, 0, M_STEEL},         // hip
        {Prim::ELLIPSOID, {0, 0, 14.5}, {7.8, 6.2, 6.0}, 0, M_BRASS},  // torso
        {Prim::BOX, {0, 4.2, 14.5}, {4.6, 2.2, 3.6}, 0, M_BRASS_LIGHT}, // chest plate
        {Prim::CAPSULE, {0, 0, 19}, {0, 0.5, 22}, 2.0, M_DARK},        // neck
        {Prim::ELLIPSOID, {0, 1, 25.5}, {5.2, 5.2, 4.3}, 0, M_HEAD},   // head
        // The gun sits on the centre line, where the shots leave the robot.
        {Prim::CAPSULE, {0, 2.5, 12.5}, {0, 14.5, 12.5}, 2.3, M_STEEL},    // chest gun
        {Prim::ELLIPSOID, {0, 16.6, 12.5}, {1.6, 1.2, 1.6}, 0, M_MUZZLE},
        {Prim::ELLIPSOID, {8.2, 0, 18.2}, {3.3, 3.6, 2.4}, 0, M_BRASS_LIGHT}, // shoulder pads
        {Prim::ELLIPSOID, {-8.2, 0, 18.2}, {3.3, 3.6, 2.4}, 0, M_BRASS_LIGHT},
        {Prim::CAPSULE, {-9, 0.5, 16}, {-9.5, 4, 10.5}, 2.1, M_STEEL}, // arms
        {Prim::CAPSULE, {9, 0.5, 16}, {9.5, 4, 10.5}, 2.1, M_STEEL},
        {Prim::ELLIPSOID, {0, 6.6, 16.5}, {1.4, 1.0, 1.4}, 0, M_GREEN}, // chest light
        {Prim::CAPSULE, {-2.5, -2, 28}, {-2.5, -3, 33.5}, 0.7, M_DARK}, // antenna
        {Prim::ELLIPSOID, {-2.5, -3, 34}, {1.3, 1.3, 1.3}, 0, M_RED},
    };
    const int headId = 6;
    Camera cam(48);
    // Fixed in the world and not in the robot, so the light comes from the upper left in all eight
    // directions.
    const V3 light = Norm({-0.7, 0.35, 0.9});
    Img img(width, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // Pixel centre to robot units. originU and originW are the pixel position of the
            // robot's ground point and scale is pixels per unit; w grows downward, hence the minus
            // on the next line.
            double u = (px + 0.5 - originU) / scale, w = (py + 0.5 - originW) / scale;
            // Starts 100 units toward the viewer, well outside the model, so that surfaces lie at
            // positive t.
            V3 o = cam.right * u + cam.up * (-w) + cam.toViewer * 100.0;
            V3 d = cam.toViewer * -1.0;
            // Into the robot's frame.
            V3 lo = RotZ(o, -theta), ld = RotZ(d, -theta);
            Hit h;
            for (size_t i = 0; i < prims.size(); ++i) {
                const Prim& p = prims[i];
                bool hit = p.type == Prim::ELLIPSOID ? HitEllipsoid(lo, ld, p.a, p.b, &h)
                         : p.type == Prim::BOX       ? HitBox(lo, ld, p.a, p.b, &h)
                                                     : HitCapsule(lo, ld, p.a, p.b, p.r, &h);
                // A true result means this primitive is nearer than those before it, so the last
                // index stored is the visible one.
                if (hit) h.id = int(i);
            }
            if (h.id < 0) continue;
            const Prim& p = prims[h.id];
            Material m = mats[p.material];
            // Kept in the robot's frame for the visor test, so that the visor turns with the head;
            // the light needs the world normal further down.
            V3 nLocal = h.n;
            // The visor: a band around the front of the head.
            if (h.id == headId && nLocal.y > 0.35 && nLocal.z > -0.35 && nLocal.z < 0.45) m = mats[M_VISOR];
            // Tread ribs.
            bool rib = p.material == M_DARK && h.id < 2 && std::fmod(h.p.y + 20, 3.0) < 1.0;
            V3 n = RotZ(nLocal, theta);
            double diffuse = std::max(0.0, Dot(n, light));
            // Highlight from the vector halfway between light and viewer; the high power keeps it
            // to a small spot.
            double shine = std::pow(std::max(0.0, Dot(Norm(light + cam.toViewer), n)), 24);
            // The cyan visor varies with the light between 11 and 14 while other lights stay at
            // their base. For plain steel in full light the sum is 2 + 8.5 = 10.5, and a full
            // highlight adds 4.
            double s = m.emissive ? m.base + (m.ramp == R_CYAN ? diffuse * 3 - 1 : 0)
                                  : m.base + diffuse * m.range * 0.85 + shine * 4 - (rib ? 1.5 : 0);
            img.at(px, py) = Dither(m.ramp, std::min(s, 15.0), px, py);
        }
    // Last, since the outline follows the finished silhouette.
    Outline(img, 1);
    return img;
}

Sheet RobotSheet() {
    Sheet s{30, 42, {}};
    // The frame number is the direction. The ground point sits at column 15 and row 37.5 in each
    // frame, so the robot turns on the spot.
    for (int d = 0; d < 8; ++d) s.frames.push_back(RenderRobot(d, 0.93, 15.0, 37.5, 30, 42));
    return s;
}

Img RobotHead(int width, int height) {
    Img img(width, height);
    // Centred below the middle to leave room for the antenna.
    double cx = width / 2.0, cy = height * 0.58, rx = width * 0.40, ry = height * 0.40;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d > 1) continue;
            // Treats the ellipse as the front of a ball: nz is 1 in the middle and 0 at the rim,
            // which gives the flat shape a normal for the light.
            double nz = std::sqrt(1 - d);
            double lit = (-dx * 0.6 - dy * 0.5 + nz * 0.7);
            uint8_t c = Dither(R_BRASS, 4 + lit * 9, x, y);
            // The visor replaces the brass in a band just around the middle, in two flat tones
            // with the brighter one on top.
            if (dy > -0.15 && dy < 0.35 && std::abs(dx) < 0.78) c = Col(R_CYAN, dy < 0.1 ? 13 : 10);
            img.at(x, y) = c;
        }
    // Antenna with its red tip.
    int ax = int(cx - rx * 0.4);
    for (int y = int(cy - ry) - 3; y < int(cy - ry) + 1; ++y) img.set(ax, y, Col(R_STEEL, 8));
    img.set(ax, int(cy - ry) - 4, Col(R_RED, 13));
    Outline(img, 1);
    return img;
}

// --- blobs -------------------------------------------------------------------------------------

Sheet BlobSheet(bool red) {
    const int W = 32, H = 28, frames = 8;
    Sheet s{W, H, {}};
    int body = red ? R_RED : R_DEEPBLUE, rim = red ? R_ORANGE : R_CYAN;
    for (int f = 0; f < frames; ++f) {
        // One full turn spread over the frames: the step after frame 7 is frame 0 again, so the
        // loop has no jump.
        double t = f * 2 * PI / frames;
        // Width and height swing in opposite directions, so the blob spreads as it sinks.
        double sx = 1 + 0.09 * std::sin(t), sy = 1 - 0.09 * std::sin(t);
        // The centre follows the height to keep the foot at row 26.5. In frame 2 ry is 9.65 and cy
        // 16.85; in frame 6 they are 11.55 and 14.95.
        double rx = 13.2 * sx, ry = 10.6 * sy, cx = 16, cy = 26.5 - ry;
        Img img(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                double phi = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
                // Whole multiples of phi close the contour where the angle jumps from PI to -PI,
                // and whole multiples of t close the animation. The two waves move the edge by at
                // most a tenth.
                double edge = 1 + 0.06 * std::sin(3 * phi + t) + 0.04 * std::sin(5 * phi - 2 * t);
                if (dy > 0.55) edge *= 1.0 + (dy - 0.55) * 0.2;   // a flattened foot
                if (r > edge) continue;
                // q is the share of the way to the wobbling edge, so shading follows the deformed
                // contour; max guards the root against rounding below zero.
                double q = r / edge, nz = std::sqrt(std::max(0.0, 1 - q * q));
                double nx = dx / edge, ny = dy / edge;
                double diffuse = -nx * 0.55 - ny * 0.55 + nz * 0.65;
                double s = (red ? 2.5 : 3.5) + std::max(0.0, diffuse) * (red ? 9.5 : 10.5);
                int ramp = body;
                // A hot, lighter rim light from below, and the glossy highlight.
                if (ny > 0.55 && q > 0.84) ramp = rim, s = 5 + (ny - 0.55) * 12;
                // Distance from a spot up and to the left, on the side the light comes from; a
                // small core is glossy and a wider ring only raises dark shades.
                double hx = nx + 0.42, hy = ny + 0.48;
                if (hx * hx + hy * hy < 0.035) s = 15, ramp = red ? R_ORANGE : R_CYAN;
                else if (hx * hx + hy * hy < 0.08) s = std::max(s, 12.5);
                img.at(x, y) = Dither(ramp, std::min(s, 15.0), x, y);
            }
        if (red) {
            // Angry slanted eyes.
            for (int side = -1; side <= 1; side += 2) {
                double ex = cx + side * 5.0, ey = cy + 0.5;
                for (int y = int(ey) - 3; y <= int(ey) + 3; ++y)
                    for (int x = int(ex) - 4; x <= int(ex) + 4; ++x) {
                        double dx = (x + 0.5 - ex) / 3.6, dy = (y + 0.5 - ey) / 2.2;
                        // Cuts the top of the eye along a line that drops toward the middle of the
                        // face. Three pixels inward it removes rows down to 1.15 below the eye's
                        // centre, and on the outer side far less; side mirrors it for the other
                        // eye.
                        bool brow = (y + 0.5 - ey) < -side * (x + 0.5 - ex) * 0.55 - 0.5;
                        if (dx * dx + dy * dy < 1 && !brow) img.set(x, y, Col(R_ORANGE, dx * side > 0.1 ? 15 : 13));
                    }
                // The pupil is two pixels wide and reaches toward the middle of the face.
                img.set(int(ex) - side, int(ey) + 1, Col(R_RED, 0));
                img.set(int(ex), int(ey) + 1, Col(R_RED, 0));
            }
            // A jagged mouth.
            for (int x = int(cx) - 4; x <= int(cx) + 4; ++x) img.set(x, int(cy + 5 + ((x & 1) ? 1 : 0)), Col(R_RED, 1));
        } else {
            // One big eye with a cyan iris that drifts with the wobble.
            double ex = cx + std::sin(t) * 1.2, ey = cy - 0.5;
            for (int y = int(ey) - 6; y <= int(ey) + 6; ++y)
                for (int x = int(ex) - 7; x <= int(ex) + 7; ++x) {
                    double dx = (x + 0.5 - ex) / 6.2, dy = (y + 0.5 - ey) / 5.0, d = dx * dx + dy * dy;
                    if (d >= 1) continue;
                    // A dark violet ring around a grey ball that loses shade toward its rim: 14 in
                    // the middle, 12 at d = 0.5.
                    uint8_t c = d > 0.8 ? Col(R_VIOLET, 2) : Col(R_GREY, 14 - int(d * 5));
                    double ix = (x + 0.5 - ex - 1.0) / 3.0, iy = (y + 0.5 - ey - 0.5) / 3.0;
                    double id = ix * ix + iy * iy;
                    // The iris is a circle set one pixel right of and half a pixel below the eye's
                    // centre, and it overwrites the white; its shade falls from the pupil outward.
                    if (id < 1) c = id < 0.3 ? Col(R_DEEPBLUE, 0) : Col(R_CYAN, int(12 - id * 6));
                    img.set(x, y, c);
                }
            img.set(int(ex) - 1, int(ey) - 2, Col(R_GREY, 15));
            img.set(int(ex) - 2, int(ey) - 2, 255);
        }
        Outline(img, 1);
        s.frames.push_back(img);
    }
    return s;
}

// A flame of the blobs' green slime: a teardrop with tongues flickering upward, so that it reads
// as the enemy's fire and not as a player's orb.
static Img SlimeFlame(int size, int frame, uint32_t seed) {
    Img img(size, size);
    // The widest row lies about two thirds down, leaving the upper part for the tongue.
    const double cx = size / 2.0, base = size * 0.66;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - base;
            // Centred on zero, so it pushes the edge in as often as out; both the shifted row and
            // the changed seed alter it from frame to frame.
            double n = TileNoise(x * 2.0, y * 2.0 + frame * 6.0, 64, seed + frame) - 0.5;
            // Round below the base, narrowing to a wavering tip above it.
            double width = dy > 0 ? 5.0 : 5.0 * (1 + dy / (base - 0.5)) + 0.6;
            // The sideways swing grows with height above the base and repeats after six frames,
            // the length of the sheet.
            double sway = dy < 0 ? std::sin(frame * PI / 3 + dy * 0.6) * (-dy) * 0.12 : 0;
            // Below the base this is a flattened radius, above it the sideways distance as a share
            // of the width there. The lower limit keeps the divisor positive where the width runs
            // out.
            double r = dy > 0 ? std::sqrt(dx * dx + dy * dy * 2.2) / 5.0 : std::abs(dx - sway) / std::max(width, 0.1);
            r += n * 0.5;
            if (r > 1 || dy < -base + 0.5) continue;
            // Heat is highest at the core and fades toward the tip, where the factor has fallen to
            // about half; it picks the shade in bands below.
            double heat = (1 - r) * (dy > 0 ? 1.0 : 1 + dy / base * 0.5);
            img.at(x, y) = heat > 0.6 ? Col(R_GREEN, 15) : heat > 0.38 ? Col(R_GREEN, int(11 + heat * 4))
                         : heat > 0.18 ? Col(R_GREEN, int(8 + heat * 6)) : Col(R_GREEN, 6);
        }
    // Two dark eyes in the flame's belly: it is alive.
    img.set(int(cx) - 3, int(base), Col(R_GREEN, 1)), img.set(int(cx) + 2, int(base), Col(R_GREEN, 1));
    return img;
}

Sheet FireBlobSheet() {
    Sheet s{16, 16, {}};
    for (int f = 0; f < 6; ++f) {
        Img img = SlimeFlame(16, f, 300);
        Outline(img, 2);
        s.frames.push_back(img);
    }
    return s;
}

static void SoftDisc(Img& img, double cx, double cy, double r) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // The image is a mask where 1 means glow. Coverage falls from full at r - 1 to none at
            // r + 0.8, so at d = r - 0.1 about half the pixels are set. Pixels outside are left
            // alone.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
            // A dithered rim keeps the glow's edge soft.
            if (d < r - 1 || (d < r + 0.8 && Bayer(x, y) < (r + 0.8 - d) / 1.8)) img.at(x, y) = 1;
        }
}

// The shots' sheets are as wide as their offsets from the robot centre them: weapon 1 leaves at
// x + 10, weapon 2 at x - 1, weapon 3 at x, and each shot's middle lies on the robot's x + 15.
Sheet Shot1Sheet() {
    // A short bright bolt, the same from every side (the weapon fires it in all eight directions).
    Sheet s{10, 10, {}};
    Img bolt(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            double dx = x + 0.5 - 5, dy = y + 0.5 - 5, d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.4) bolt.at(x, y) = 255;
            else if (d < 2.4) bolt.at(x, y) = Col(R_ORANGE, 15);
            else if (d < 3.3) bolt.at(x, y) = Col(R_ORANGE, 12);
        }
    Outline(bolt, 6);
    Img glow(10, 10);
    SoftDisc(glow, 5, 5, 5.2);
    // The coloured frame comes first and its mask second.
    s.frames = {bolt, glow};
    return s;
}

Sheet Shot2Sheet() {
    // A long cyan beam in four orientations: vertical, horizontal, "/" and "\".
    Sheet s{32, 32, {}};
    std::vector<Img> beams, glows;
    // Rows count downward, so the negative angle is the one that rises to the right.
    const double angles[4] = {PI / 2, 0, -PI / 4, PI / 4};
    for (double a : angles) {
        Img beam(32, 32), glow(32, 32);
        double ux = std::cos(a), uy = std::sin(a);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
                // The pixel in the beam's own axes: distance from the middle along it and distance
                // from its centre line.
                double along = dx * ux + dy * uy, across = std::abs(-dx * uy + dy * ux);
                // What is left before the tip, with a half length of 10.5; negative values lie
                // beyond the end.
                double len = 10.5 - std::abs(along);
                if (len > 0 && across < 1.0) beam.at(x, y) = len > 1.5 ? 255 : Col(R_CYAN, 14);
                else if (len > -0.5 && across < 2.0) beam.at(x, y) = Col(R_CYAN, len > 2 ? 12 : 9);
                // The halo is longer than the beam and narrows past 8 pixels from the middle: 12
                // pixels out its half width is 5.6 - 1.4 = 4.2.
                double glen = 14.8 - std::abs(along), gw = 5.6 - std::max(0.0, std::abs(along) - 8) * 0.35;
                if (glen > 0 && (across < gw - 1 || (across < gw + 0.8 && Bayer(x, y) < (gw + 0.8 - across) / 1.8)))
                    glow.at(x, y) = 1;
            }
        Outline(beam, 5);
        // The glow tints whatever lies under its mask, so it leaves the beam itself out: the beam
        // stays cyan-white inside a blue halo.
        for (size_t i = 0; i < beam.px.size(); ++i)
            if (beam.px[i] && ShadeOf(beam.px[i]) > 8) glow.px[i] = 0;
        beams.push_back(beam);
        glows.push_back(glow);
    }
    s.frames = beams;
    // Frames 0 to 3 are the beams and 4 to 7 their halos in the same order, so a beam's halo is
    // four frames on.
    s.frames.insert(s.frames.end(), glows.begin(), glows.end());
    return s;
}

Sheet Shot3Sheet() {
    // A pulsing red orb; its glow breathes with it. The game swings through frames 0-3 and back.
    Sheet s{30, 30, {}};
    const int frames = 4;
    std::vector<Img> orbs, glows;
    for (int f = 0; f < frames; ++f) {
        // Runs 0, 1/3, 2/3, 1, so the last frame is the largest: the orb's radius goes from 4.2 to
        // 5.8 and the glow's from 8 to 11.4.
        double pulse = f / double(frames - 1);
        double r = 4.2 + pulse * 1.6;
        Img orb(30, 30), glow(30, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                double dx = x + 0.5 - 15, dy = y + 0.5 - 15, d = std::sqrt(dx * dx + dy * dy) / r;
                if (d > 1) continue;
                double hx = dx / r + 0.35, hy = dy / r + 0.35;
                double s = 14 - d * 7 + pulse * 1.5;
                uint8_t c = Dither(R_RED, std::min(s, 15.0), x, y);
                if (hx * hx + hy * hy < 0.08) c = Col(R_ORANGE, 15);
                orb.at(x, y) = c;
            }
        Outline(orb, 3);
        SoftDisc(glow, 15, 15, 8.0 + pulse * 3.4);
        orbs.push_back(orb);
        glows.push_back(glow);
    }
    s.frames = orbs;
    // The glow for orb frame n is frame n + 4.
    s.frames.insert(s.frames.end(), glows.begin(), glows.end());
    return s;
}

Sheet AlienShotSheet() {
    Sheet s{10, 10, {}};
    for (int f = 0; f < 6; ++f) {
        // Rises from 0 in frame 0 to 1 in frame 3 and falls back, so frame 5 leads smoothly into
        // frame 0.
        double pulse = 0.5 - 0.5 * std::cos(f * 2 * PI / 6);
        Img img(10, 10);
        double r = 3.0 + pulse * 1.1;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                double dx = x + 0.5 - 5, dy = y + 0.5 - 5, d = std::sqrt(dx * dx + dy * dy) / r;
                if (d > 1) continue;
                img.at(x, y) = d < 0.35 ? Col(R_GREEN, 15) : Dither(R_GREEN, 14 - d * 7 + pulse * 2, x, y);
            }
        img.set(4, 4, 255);
        // A spark circling the core, so the loop reads as spinning as well as pulsing.
        double a = f * PI / 3;
        // Rounding keeps the spark between columns and rows 2 and 8, which leaves room for the
        // outline inside the 10-pixel frame.
        img.set(5 + int(std::lround(std::cos(a) * 3.4)), 5 + int(std::lround(std::sin(a) * 3.4)), Col(R_GREEN, 15));
        Outline(img, 2);
        s.frames.push_back(img);
    }
    return s;
}

Sheet ExplosionSheet() {
    // White-yellow flash, orange fire, red embers, then drifting smoke.
    const int S = 24, frames = 8;
    Sheet s{S, S, {}};
    for (int f = 0; f < frames; ++f) {
        // Goes from 0 to 1 in sevenths; the radius, the noise and the cooling all hang on it.
        double age = f / double(frames - 1);
        Img img(S, S);
        double radius = 5 + age * 7;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                // The added term lifts the centre by up to 2.5 rows, so the cloud rises as it
                // ages.
                double dx = x + 0.5 - 12, dy = y + 0.5 - 12 + age * 2.5;
                double n = TileNoise(x * 2.5, y * 2.5 + age * 20, 64, 500) - 0.5;
                // Noise bends the distance itself, which tears the edge, and its weight doubles
                // over the life of the blast.
                double d = std::sqrt(dx * dx + dy * dy) / radius + n * (0.5 + age * 0.5);
                if (d > 1) continue;
                // Falls with distance and with age: at d = 0 it is 1.25 in the first frame and
                // 0.15 in the last.
                double heat = (1 - d) * (1.25 - age * 1.1);
                uint8_t c;
                // True from frame 4 on (4/7 = 0.57). The holes need an age above 0.8 and so appear
                // in frames 6 and 7 only.
                if (age > 0.55) {
                    // Smoke: grey puffs that thin out into holes.
                    if (n > 0.45 - (age - 0.55) * 1.2 && age > 0.8) continue;
                    c = Dither(R_GREY, 2 + (1 - d) * 5 + heat * 8 + (-dx - dy) * 0.12, x, y);
                    // Spots that are still hot glow through the smoke.
                    if (heat > 0.25) c = Col(R_RED, int(5 + heat * 10));
                } else if (heat > 0.8) c = age < 0.2 ? 255 : Col(R_ORANGE, 15);
                else if (heat > 0.55) c = Col(R_ORANGE, int(9 + heat * 6));
                else if (heat > 0.3) c = Col(R_ORANGE, int(5 + heat * 8));
                else c = Col(R_RED, int(6 + heat * 18));
                img.at(x, y) = c;
            }
        s.frames.push_back(img);
    }
    return s;
}

// --- HUD icons ---------------------------------------------------------------------------------

Sheet IconSheet() {
    const int W = 56, H = 54;
    Img img(W, H);
    // Fills a rectangle, corners included, with lighter top and left edges and darker bottom and
    // right ones. The edges differ by 3 shades, so face has to stay between 3 and 12; the calls
    // use 5 to 10.
    auto bevel = [&](int x0, int y0, int x1, int y1, int ramp, int face) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int s = face;
                if (y == y0 || x == x0) s += 3;
                if (y == y1 || x == x1) s -= 3;
                img.set(x, y, Col(ramp, s));
            }
    };
    // Weapon 1 (rows 0-14): a compact blaster with a yellow charge.
    bevel(4, 3, 30, 8, R_STEEL, 7);
    bevel(30, 4, 40, 7, R_STEEL, 9);
    bevel(8, 8, 14, 13, R_STEEL, 5);
    for (int x = 17; x <= 27; x += 2) img.set(x, 5, Col(R_ORANGE, 13));
    img.set(42, 5, Col(R_ORANGE, 15)), img.set(43, 5, Col(R_ORANGE, 12)), img.set(42, 6, Col(R_ORANGE, 12));
    // Weapon 2 (rows 15-31): a long rifle with a cyan coil.
    bevel(2, 20, 48, 25, R_SLATE, 7);
    bevel(6, 25, 12, 30, R_SLATE, 5);
    bevel(20, 17, 36, 20, R_SLATE, 9);
    for (int x = 22; x <= 44; x += 3) {
        img.set(x, 22, Col(R_CYAN, 14));
        img.set(x, 23, Col(R_CYAN, 10));
    }
    bevel(48, 21, 53, 24, R_CYAN, 10);
    // Weapon 3 (rows 32-53): a heavy launcher with a red orb in its chamber.
    bevel(3, 38, 44, 49, R_RUST, 7);
    bevel(44, 40, 52, 47, R_STEEL, 8);
    bevel(8, 49, 16, 52, R_RUST, 5);
    // Drawn after the launcher's body, which it overwrites: the inner half of d is the orb, the
    // rest a dark ring around it.
    for (int y = 33; y <= 52; ++y)
        for (int x = 18; x <= 36; ++x) {
            double dx = (x + 0.5 - 27) / 8.0, dy = (y + 0.5 - 43) / 8.0, d = dx * dx + dy * dy;
            if (d < 1) img.set(x, y, d < 0.5 ? Dither(R_RED, 15 - d * 10 - dx * 3 - dy * 3, x, y) : Col(R_RUST, 3));
        }
    img.set(24, 40, Col(R_ORANGE, 15));
    Outline(img, 1);
    // All three weapons share one frame; the row ranges noted above tell them apart.
    return Sheet{W, H, {img}};
}

// --- warp source -------------------------------------------------------------------------------

Img WarpSourceImage() {
    // Nebula clouds in deep blue and violet with cyan filaments and stars; periodic in 256.
    const int S = 256;
    Img img(S, S);
    auto fbm = [&](double x, double y, uint32_t seed) {
        double sum = 0, amp = 0.5;
        // Few octaves: the warp samples this at 2.4 pixels a step, so fine detail would only flicker.
        for (int o = 0; o < 3; ++o) {
            // Doubling the coordinates per octave keeps the pattern periodic in S, because the
            // factors are whole numbers.
            sum += amp * TileNoise(x * (1 << o), y * (1 << o), S, seed + o * 13);
            amp *= 0.5;
        }
        // The amplitudes 0.5, 0.25 and 0.125 add up to 0.875; dividing by that restores the range
        // of a single noise value.
        return sum / 0.875;
    };
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Two fields with different seeds and offsets, so that brightness and the choice of
            // ramp do not follow each other.
            double a = fbm(x, y, 900), b = fbm(x + 71, y + 13, 1900);
            // Two whole waves across and three down, bent by the periodic noise, so the swirl also
            // meets itself at the picture's edges.
            double swirl = std::sin((x + a * 90) * 2 * PI / S * 2) * std::cos((y + b * 90) * 2 * PI / S * 3);
            double v = a * 0.75 + swirl * 0.18 + 0.05;
            // Dithered where violet clouds meet the deep blue, so the ramps blend instead of cutting.
            int ramp = b + (Bayer(x, y) - 0.5) * 0.05 > 0.52 ? R_VIOLET : R_DEEPBLUE;
            // Clamped first, since a negative number raised to 1.6 has no real value. The power
            // darkens the middle range and leaves bright clouds rare.
            double s = 1 + std::pow(Clamp(v, 0, 1), 1.6) * 13;
            // Peaks where the two fields are equal, which happens along thin curves; passing 0.45
            // takes a difference below about 0.04.
            double filament = 1 - std::abs(a - b) * 14;
            if (filament > 0.45 && v > 0.5) ramp = R_CYAN, s = 4 + filament * 7;
            img.at(x, y) = Dither(ramp, Clamp(s, 0, 14), x, y);
        }
    // The fixed seed puts the stars in the same places on each run. They come after the clouds and
    // overwrite them.
    Rng rng(4242);
    for (int i = 0; i < 260; ++i) {
        int x = rng.range(S), y = rng.range(S), kind = rng.range(10);
        img.at(x, y) = kind == 0 ? 255 : Col(kind < 5 ? R_CYAN : R_GREY, 12 + rng.range(4));
        // About one star in ten is white with four cyan arms. The arms wrap around the edges, and
        // adding S - 1 steps back without a negative index.
        if (kind == 0) {
            img.at((x + 1) % S, y) = Col(R_CYAN, 11);
            img.at((x + S - 1) % S, y) = Col(R_CYAN, 11);
            img.at(x, (y + 1) % S) = Col(R_CYAN, 11);
            img.at(x, (y + S - 1) % S) = Col(R_CYAN, 11);
        }
    }
    return img;
}
