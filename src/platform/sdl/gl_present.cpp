// The GPU present path: the changed parts of the 8-bit frame go up into one 8-bit texture, the
// palette into a 256-entry texture (1 KB, only when it changed). Pass 1 looks the colours up at the
// frame's own size, only where the frame changed, into a colour texture; pass 2 draws that texture to
// the output with one fetch per pixel. A software rasterizer pays per fragment, so the costly
// dependent lookup runs once per changed frame pixel instead of once per output pixel every frame;
// where the window keeps its back buffer (glXCopySubBufferMESA), pass 2 too runs only where the frame
// changed. Entry points come through SDL's GL loader, so the driver goes away with the game window.
#include "platform/sdl/gl_present.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/system.h"
#include "platform/window_mode.h"

#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VX_WITH_X11)
#include <X11/Xlib.h>
#define VX_COPY_SUB_BUFFER 1
#endif

// OpenGL 1.x entry points have no pointer types in the headers: their prototypes give them.
#define VX_GL_FUNCTIONS(X)                                                       \
    X(decltype(&::glGetString), glGetString)                                           \
    X(decltype(&::glGetError), glGetError)                                             \
    X(decltype(&::glViewport), glViewport)                                             \
    X(decltype(&::glDisable), glDisable)                                               \
    X(decltype(&::glEnable), glEnable)                                                 \
    X(decltype(&::glScissor), glScissor)                                               \
    X(decltype(&::glClear), glClear)                                                   \
    X(decltype(&::glClearColor), glClearColor)                                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                           \
    X(decltype(&::glGenTextures), glGenTextures)                                       \
    X(decltype(&::glDeleteTextures), glDeleteTextures)                                 \
    X(decltype(&::glBindTexture), glBindTexture)                                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
    X(decltype(&::glTexParameteri), glTexParameteri)                                   \
    X(decltype(&::glTexImage2D), glTexImage2D)                                         \
    X(decltype(&::glTexSubImage2D), glTexSubImage2D)                                   \
    X(decltype(&::glPixelStorei), glPixelStorei)                                       \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
    X(decltype(&::glDrawArrays), glDrawArrays)                                         \
    X(decltype(&::glReadPixels), glReadPixels)

namespace {
struct GlFunctions {
#define VX_DECLARE(type, name) type name = nullptr;
    VX_GL_FUNCTIONS(VX_DECLARE)
#undef VX_DECLARE
};
}  // namespace

static GlFunctions gl;
static SDL_Window* glWindow = nullptr;
static SDL_GLContext context = nullptr;
// lookup: the frame's indices through the palette into `picture` (pass 1, at the frame's own size,
// only where the frame changed); sharp: `picture` scaled to the output (pass 2, where it is not a
// whole multiple of the frame).
static GLuint lookupProgram = 0, sharpProgram = 0;
static GLuint frameTexture = 0, paletteTexture = 0, pictureTexture = 0, pictureBuffer = 0, vertexArray = 0;
static GLint sharpSize = -1, sharpPrescale = -1;
static int frameWidth = 0, frameHeight = 0;
static PaletteEntry uploadedPalette[256];
static bool pictureValid = false;   // `picture` holds the whole frame as last presented
// On a software rasterizer under X, the picture goes to the window with glXCopySubBufferMESA
// instead of a swap: it copies only the given rectangle and leaves the back buffer as it was, so a
// frame redraws and sends only what changed. A swap copies the whole window and leaves the back
// buffer undefined, so everything must be drawn again. Hardware drivers keep the swap (vsync).
#ifdef VX_COPY_SUB_BUFFER
using CopySubBufferFn = void (*)(Display*, XID, int, int, int, int);
static CopySubBufferFn copySubBuffer = nullptr;
static Display* xDisplay = nullptr;
static XID xWindow = 0;
#endif
static bool backKept = false;   // the back buffer holds the whole output as last drawn
static bool sizeConfirmed = false;   // the X server has the window at the output's size
static SDL_Rect keptPlaced{};
static int keptWidth = 0, keptHeight = 0;
static std::vector<uint8_t> readBackPixels;
static int readBackWidth = 0, readBackHeight = 0;

// A rectangle over the viewport as a strip of two triangles, which llvmpipe bins as a rectangle.
// `texel`: the position in the frame in its pixels, (0, 0) at the top-left corner of the picture.
static const char* kVertexShader = R"(#version 330 core
uniform vec2 size;
out vec2 texel;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    texel = vec2(p.x, 1.0 - p.y) * size;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pass 1 draws into a framebuffer whose rows are the frame's rows, so the fragment's own position
// is the pixel to look up.
static const char* kLookupShader = R"(#version 330 core
uniform sampler2D frame;     // the 8-bit indices, normalised
uniform sampler2D palette;   // 256 x 1 colours
out vec4 colour;
void main() {
    int index = int(texelFetch(frame, ivec2(gl_FragCoord.xy), 0).r * 255.0 + 0.5);
    colour = texelFetch(palette, ivec2(index, 0), 0);
}
)";

// The picture enlarged `prescale` times, then filtered linearly to the output, in one linear fetch:
// the coordinate sits on a pixel's centre except in the last enlarged pixel before the next source
// pixel, where it moves across by the blend's weight. So at most one blended row or column lies
// between two of the frame's pixels.
static const char* kSharpShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec2 size;
uniform float prescale;
in vec2 texel;
out vec4 colour;
void main() {
    vec2 u = texel * prescale - 0.5;
    vec2 s = floor(u / prescale);
    vec2 c = s + 0.5 + clamp(u - s * prescale - prescale + 1.0, 0.0, 1.0);
    colour = texture(picture, c / size);
}
)";

static bool LoadFunctions() {
    bool ok = true;
#define VX_LOAD(type, name)                                                    \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));            \
    if (!gl.name) ok = false;
    VX_GL_FUNCTIONS(VX_LOAD)
#undef VX_LOAD
    return ok;
}

static bool SoftwareRenderer(const char* renderer) {
    if (!renderer) return true;
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(renderer, word)) return true;
    return false;
}

bool HardwareGlPresent() {
    static int known = -1;
    if (known >= 0) return known == 1;
    known = 0;
    // Without a render device only a software rasterizer can answer, and loading it just to
    // hear so would leave it in memory.
    if (!GraphicsDeviceMayExist()) return false;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    if (SDL_GLContext c = SDL_GL_CreateContext(probe)) {
        auto getString = reinterpret_cast<decltype(&::glGetString)>(SDL_GL_GetProcAddress("glGetString"));
        const char* renderer = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
        known = SoftwareRenderer(renderer) ? 0 : 1;
        SDL_GL_DeleteContext(c);
    }
    X11DestroyWindow(probe);   // the last GL window gone, SDL unloads the driver
    return known == 1;
}

static void FindCopySubBuffer(SDL_Window* window) {
#ifdef VX_COPY_SUB_BUFFER
    copySubBuffer = nullptr;
    if (!SoftwareRenderer(reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)))) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using ExtensionsFn = const char* (*)(Display*, int);
    auto extensions = reinterpret_cast<ExtensionsFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* list = extensions ? extensions(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
    if (!list || !std::strstr(list, "GLX_MESA_copy_sub_buffer")) return;
    copySubBuffer = reinterpret_cast<CopySubBufferFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    xDisplay = info.info.x11.display;
    xWindow = info.info.x11.window;
#else
    (void)window;
#endif
}

static GLuint Compile(GLenum type, const char* source) {
    GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vexmire: the display's shader does not compile: %s\n", log);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A program of the one vertex shader and `fragment`, its samplers bound to their units; 0 (with a
// line on stderr) when it does not build.
static GLuint BuildProgram(const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment) : 0;
    if (!fs) {
        if (vs) gl.glDeleteShader(vs);
        return 0;
    }
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        gl.glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "vexmire: the display's shader does not link: %s\n", log);
        gl.glDeleteProgram(program);
        return 0;
    }
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "frame"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program, "palette"), 1);
    gl.glUniform1i(gl.glGetUniformLocation(program, "picture"), 2);
    return program;
}

static GLuint MakeTexture(GLenum unit, GLint internalFormat, int width, int height, GLenum format, GLint filter) {
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glActiveTexture(unit);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

bool GlPresentOpen(SDL_Window* window, int width, int height) {
    GlPresentClose();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "vexmire: no OpenGL 3.3 context for the display: %s\n", SDL_GetError());
        return false;
    }
    glWindow = window;
    if (!LoadFunctions()) {
        std::fprintf(stderr, "vexmire: the OpenGL driver lacks functions the display needs\n");
        GlPresentClose();
        return false;
    }
    SDL_GL_SetSwapInterval(GetWindowMode().vsync ? 1 : 0);
    FindCopySubBuffer(window);
    lookupProgram = BuildProgram(kLookupShader);
    sharpProgram = lookupProgram ? BuildProgram(kSharpShader) : 0;
    if (!sharpProgram) {
        GlPresentClose();
        return false;
    }
    sharpSize = gl.glGetUniformLocation(sharpProgram, "size");
    sharpPrescale = gl.glGetUniformLocation(sharpProgram, "prescale");
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    frameTexture = MakeTexture(GL_TEXTURE0, GL_R8, width, height, GL_RED, GL_NEAREST);
    paletteTexture = MakeTexture(GL_TEXTURE1, GL_RGBA8, 256, 1, GL_RGBA, GL_NEAREST);
    // The sharp shader's one fetch blends two pixels. Stored as BGRA, the order of Mesa's window
    // buffers, so that a whole-number picture goes to the window as a plain copy of rows.
    pictureTexture = MakeTexture(GL_TEXTURE2, GL_RGBA, width, height, GL_BGRA, GL_LINEAR);
    gl.glGenFramebuffers(1, &pictureBuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTexture, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!complete || gl.glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "vexmire: the display's textures could not be made\n");
        GlPresentClose();
        return false;
    }
    frameWidth = width;
    frameHeight = height;
    pictureValid = false;
    return true;
}

void GlPresentClose() {
    if (context) {
        SDL_GL_MakeCurrent(glWindow, context);
        if (gl.glDeleteFramebuffers && pictureBuffer) gl.glDeleteFramebuffers(1, &pictureBuffer);
        if (gl.glDeleteTextures) {
            for (GLuint* t : {&frameTexture, &paletteTexture, &pictureTexture})
                if (*t) gl.glDeleteTextures(1, t);
        }
        if (gl.glDeleteProgram) {
            for (GLuint p : {lookupProgram, sharpProgram})
                if (p) gl.glDeleteProgram(p);
        }
        if (vertexArray && gl.glDeleteVertexArrays) gl.glDeleteVertexArrays(1, &vertexArray);
        SDL_GL_MakeCurrent(glWindow, nullptr);
        SDL_GL_DeleteContext(context);
    }
    context = nullptr;
    glWindow = nullptr;
    lookupProgram = sharpProgram = 0;
    frameTexture = paletteTexture = pictureTexture = pictureBuffer = vertexArray = 0;
    pictureValid = false;
    backKept = sizeConfirmed = false;
#ifdef VX_COPY_SUB_BUFFER
    copySubBuffer = nullptr;
    xDisplay = nullptr;
    xWindow = 0;
#endif
    gl = GlFunctions{};
    std::vector<uint8_t>().swap(readBackPixels);
    readBackWidth = readBackHeight = 0;
}

// Pass 1: the changed parts of the frame go up and through the palette into `picture`; everything
// when the palette changed or `picture` does not hold the last frame (then true).
static bool UpdatePicture(const uint8_t* pixels, int pitch, const PaletteEntry palette[256],
                          const std::vector<Rect>& changed) {
    const bool newPalette = std::memcmp(uploadedPalette, palette, sizeof uploadedPalette) != 0;
    if (!pictureValid || newPalette) {
        uint8_t rgba[256 * 4];
        for (int i = 0; i < 256; ++i) {
            rgba[4 * i] = palette[i].red;
            rgba[4 * i + 1] = palette[i].green;
            rgba[4 * i + 2] = palette[i].blue;
            rgba[4 * i + 3] = 255;
        }
        gl.glActiveTexture(GL_TEXTURE1);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        std::memcpy(uploadedPalette, palette, sizeof uploadedPalette);
    }
    const Rect whole{0, 0, frameWidth, frameHeight};
    const bool all = !pictureValid || newPalette;
    const Rect* parts = all ? &whole : changed.data();
    const size_t count = all ? 1 : changed.size();
    pictureValid = true;
    if (count == 0) return all;
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer);
    gl.glViewport(0, 0, frameWidth, frameHeight);
    gl.glUseProgram(lookupProgram);
    gl.glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = parts[i];
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) continue;
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_RED, GL_UNSIGNED_BYTE,
                           pixels + ptrdiff_t(r.top) * pitch + r.left);
        gl.glScissor(r.left, r.top, w, h);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return all;
}

// The part of the output (rows counted down) that shows frame rectangle `r`, one frame pixel wider
// on each side where the scale blends neighbours.
static SDL_Rect OutputOf(const Rect& r, const SDL_Rect& placed, bool blends) {
    const int grow = blends ? 1 : 0;
    auto down = [](int v, int to, int from) { return int(int64_t(v) * to / from); };
    auto up = [](int v, int to, int from) { return int((int64_t(v) * to + from - 1) / from); };
    const int x0 = down(std::max(0, r.left - grow), placed.w, frameWidth);
    const int x1 = up(std::min(frameWidth, r.right + grow), placed.w, frameWidth);
    const int y0 = down(std::max(0, r.top - grow), placed.h, frameHeight);
    const int y1 = up(std::min(frameHeight, r.bottom + grow), placed.h, frameHeight);
    return SDL_Rect{placed.x + x0, placed.y + y0, x1 - x0, y1 - y0};
}

#ifdef VX_COPY_SUB_BUFFER
// A copy the X server refuses (one reaching past a window the manager made smaller since the size
// was confirmed) would end the program in Xlib's default error handler. So the copy's errors are
// caught: the requests before it are answered first under the usual handler, then the copy under
// ours. A refused copy makes the next frames swap until the size is confirmed again.
static bool copyRefused = false;
static int NoteRefusedCopy(Display*, XErrorEvent*) {
    copyRefused = true;
    return 0;
}

static void CopyToWindow(int x, int y, int width, int height) {
    XSync(xDisplay, False);
    copyRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRefusedCopy);
    copySubBuffer(xDisplay, xWindow, x, y, width, height);
    XSync(xDisplay, False);
    XSetErrorHandler(previous);
    if (copyRefused) backKept = sizeConfirmed = false;
}
#endif

int64_t GlPresentFrame(const uint8_t* pixels, int pitch, const PaletteEntry palette[256],
                       const std::vector<Rect>& changed, const SDL_Rect& placed, int outWidth, int outHeight,
                       int prescale, bool wholeOutput, bool readBack) {
    if (!context) return 0;
    // Where SDL draws other windows' pictures through its own GL renderer (Wayland), its context
    // may be the current one now: drawing there would land in another window.
    if (SDL_GL_GetCurrentContext() != context && SDL_GL_MakeCurrent(glWindow, context) != 0) return 0;
    const bool allChanged = UpdatePicture(pixels, pitch, palette, changed);
    if (placed.w <= 0 || placed.h <= 0) return 0;
#ifdef VX_COPY_SUB_BUFFER
    bool keeps = copySubBuffer != nullptr;
#else
    bool keeps = false;
#endif
    if (keeps && (wholeOutput || !SDL_RectEquals(&placed, &keptPlaced) || outWidth != keptWidth || outHeight != keptHeight))
        backKept = sizeConfirmed = false;
    if (keeps && !backKept && !sizeConfirmed) {
        // A copy must lie inside the window as Mesa and the X server have it, or the X server
        // refuses it with an error that ends the program. Mesa learns a new size only at a swap,
        // and a size SDL asked for may not be granted yet: so after a new layout, frames are
        // swapped until the X server confirms the size (one round trip each), then one more.
        SDL_Rect real{};
        sizeConfirmed = X11WindowArea(glWindow, &real) && real.w == outWidth && real.h == outHeight;
        keeps = false;
    }
    // Pass 2, of everything unless the back buffer still holds the last output in this layout.
    const bool full = !keeps || !backKept;
    const Rect wholeFrame{0, 0, frameWidth, frameHeight};
    const Rect* parts = full || allChanged ? &wholeFrame : changed.data();
    const size_t count = full || allChanged ? 1 : changed.size();
    int64_t drawn = 0;
    for (size_t i = 0; i < count; ++i)
        drawn += int64_t(std::max(0, parts[i].right - parts[i].left)) * std::max(0, parts[i].bottom - parts[i].top);
    // Where borders show, the whole output is cleared first: a software rasterizer clears a whole
    // buffer as a fill, but clears scissored rectangles by shading them (three times the cost at
    // 1024 x 768).
    if (full && (placed.x > 0 || placed.y > 0 || placed.w < outWidth || placed.h < outHeight))
        gl.glClear(GL_COLOR_BUFFER_BIT);
    const int k = placed.w / frameWidth;
    const bool wholeMultiple = k >= 1 && placed.w == k * frameWidth && placed.h == k * frameHeight;
    SDL_Rect sent{0, 0, 0, 0};   // what changed on the output, rows counted down
    if (wholeMultiple) {
        // A whole multiple is a blit, turned upright (the picture's rows run up the framebuffer). At
        // one to one, Mesa copies the rows as they are, since its window buffers run top down too.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureBuffer);
        for (size_t i = 0; i < count; ++i) {
            const Rect& r = parts[i];
            if (r.right <= r.left || r.bottom <= r.top) continue;
            const SDL_Rect o = OutputOf(r, placed, false);
            gl.glBlitFramebuffer(r.left, r.top, r.right, r.bottom, o.x, outHeight - o.y, o.x + o.w, outHeight - o.y - o.h,
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
            SDL_UnionRect(&sent, &o, &sent);
        }
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else {
        gl.glViewport(placed.x, outHeight - placed.y - placed.h, placed.w, placed.h);
        gl.glUseProgram(sharpProgram);
        gl.glUniform2f(sharpSize, float(frameWidth), float(frameHeight));
        gl.glUniform1f(sharpPrescale, float(prescale < 1 ? 1 : prescale));
        gl.glEnable(GL_SCISSOR_TEST);
        for (size_t i = 0; i < count; ++i) {
            const Rect& r = parts[i];
            if (r.right <= r.left || r.bottom <= r.top) continue;
            const SDL_Rect o = OutputOf(r, placed, true);
            gl.glScissor(o.x, outHeight - o.y - o.h, o.w, o.h);
            gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            SDL_UnionRect(&sent, &o, &sent);
        }
        gl.glDisable(GL_SCISSOR_TEST);
    }
    if (full) sent = SDL_Rect{0, 0, outWidth, outHeight};
    if (readBack) {
        readBackPixels.resize(size_t(outWidth) * size_t(outHeight) * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, outWidth, outHeight, GL_RGBA, GL_UNSIGNED_BYTE, readBackPixels.data());
        readBackWidth = outWidth;
        readBackHeight = outHeight;
    }
    keptPlaced = placed;
    keptWidth = outWidth;
    keptHeight = outHeight;
    backKept = keeps;
#ifdef VX_COPY_SUB_BUFFER
    if (keeps) {
        if (sent.w > 0 && sent.h > 0) CopyToWindow(sent.x, outHeight - sent.y - sent.h, sent.w, sent.h);
        return drawn;
    }
#endif
    SDL_GL_SwapWindow(glWindow);
    return drawn;
}

uint32_t GlShownPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= readBackWidth || y >= readBackHeight) return 0;
    const uint8_t* p = readBackPixels.data() + (size_t(readBackHeight - 1 - y) * size_t(readBackWidth) + size_t(x)) * 4;
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
