// The GPU present path: one 8-bit texture for the frame (300 KB a frame), one 256-entry texture for
// the palette (1 KB, only when it changed), and a fragment shader that looks the colours up and
// scales; no conversion on the processor. Entry points come through SDL's GL loader, so the driver
// goes away with the game window.
#include "platform/sdl/gl_present.h"
#include "platform/window_mode.h"

#include <SDL_opengl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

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
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                           \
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
static GLuint program = 0, frameTexture = 0, paletteTexture = 0, vertexArray = 0;
static GLint uniformPlaced = -1, uniformSize = -1, uniformPrescale = -1, uniformSharp = -1;
static int frameWidth = 0, frameHeight = 0;
static PaletteEntry uploadedPalette[256];
static bool paletteUploaded = false;
static std::vector<uint8_t> readBackPixels;
static int readBackWidth = 0, readBackHeight = 0;

static const char* kVertexShader = R"(#version 330 core
// One triangle that covers the whole viewport (the picture's rectangle).
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

static const char* kFragmentShader = R"(#version 330 core
uniform sampler2D frame;     // the 8-bit indices, normalised
uniform sampler2D palette;   // 256 x 1 colours
uniform vec4 placed;         // the picture in the output: left, bottom, width, height (the viewport)
uniform vec2 size;           // the frame's width and height
uniform float prescale;      // sharp: the whole-number enlargement before the linear step
uniform int sharp;
out vec4 colour;

vec4 At(ivec2 p) {
    p = clamp(p, ivec2(0), ivec2(size) - 1);
    int index = int(texelFetch(frame, p, 0).r * 255.0 + 0.5);
    return texelFetch(palette, ivec2(index, 0), 0);
}

void main() {
    vec2 f = gl_FragCoord.xy - placed.xy;
    f.y = placed.w - f.y;   // the frame's rows run down the screen
    vec2 p = f * size / placed.zw;
    if (sharp == 0) {
        colour = At(ivec2(floor(p)));
        return;
    }
    // Linear between the centres of the enlarged picture's pixels: at most one blended row or
    // column between two of the frame's pixels.
    vec2 q = p * prescale - 0.5;
    vec2 i0 = floor(q), t = q - i0;
    ivec2 a = ivec2(floor(i0 / prescale)), b = ivec2(floor((i0 + 1.0) / prescale));
    colour = mix(mix(At(a), At(ivec2(b.x, a.y)), t.x), mix(At(ivec2(a.x, b.y)), At(b), t.x), t.y);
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
    // Every hardware driver on Linux comes with a render device; without one, only a software
    // rasterizer can answer, and loading it just to hear so would leave it in memory.
    struct stat st;
    if (stat("/dev/dri", &st) != 0) return false;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    if (SDL_GLContext c = SDL_GL_CreateContext(probe)) {
        auto getString = reinterpret_cast<decltype(&::glGetString)>(SDL_GL_GetProcAddress("glGetString"));
        const char* renderer = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
        known = SoftwareRenderer(renderer) ? 0 : 1;
        SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(probe);   // the last GL window gone, SDL unloads the driver
    return known == 1;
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

static bool BuildProgram() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    if (!fs) {
        if (vs) gl.glDeleteShader(vs);
        return false;
    }
    program = gl.glCreateProgram();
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
        return false;
    }
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "frame"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program, "palette"), 1);
    uniformPlaced = gl.glGetUniformLocation(program, "placed");
    uniformSize = gl.glGetUniformLocation(program, "size");
    uniformPrescale = gl.glGetUniformLocation(program, "prescale");
    uniformSharp = gl.glGetUniformLocation(program, "sharp");
    return true;
}

static GLuint MakeTexture(GLenum unit, GLint internalFormat, int width, int height, GLenum format) {
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glActiveTexture(unit);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
    if (!BuildProgram()) {
        GlPresentClose();
        return false;
    }
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    frameTexture = MakeTexture(GL_TEXTURE0, GL_R8, width, height, GL_RED);
    paletteTexture = MakeTexture(GL_TEXTURE1, GL_RGBA8, 256, 1, GL_RGBA);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl.glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "vexmire: the display's textures could not be made\n");
        GlPresentClose();
        return false;
    }
    frameWidth = width;
    frameHeight = height;
    paletteUploaded = false;
    return true;
}

void GlPresentClose() {
    if (context) {
        SDL_GL_MakeCurrent(glWindow, context);
        if (gl.glDeleteTextures) {
            if (frameTexture) gl.glDeleteTextures(1, &frameTexture);
            if (paletteTexture) gl.glDeleteTextures(1, &paletteTexture);
        }
        if (program && gl.glDeleteProgram) gl.glDeleteProgram(program);
        if (vertexArray && gl.glDeleteVertexArrays) gl.glDeleteVertexArrays(1, &vertexArray);
        SDL_GL_MakeCurrent(glWindow, nullptr);
        SDL_GL_DeleteContext(context);
    }
    context = nullptr;
    glWindow = nullptr;
    program = frameTexture = paletteTexture = vertexArray = 0;
    gl = GlFunctions{};
    std::vector<uint8_t>().swap(readBackPixels);
    readBackWidth = readBackHeight = 0;
}

void GlPresentFrame(const uint8_t* pixels, int pitch, const PaletteEntry palette[256], const SDL_Rect& placed,
                       int outWidth, int outHeight, bool sharp, int prescale, bool readBack) {
    if (!context) return;
    gl.glActiveTexture(GL_TEXTURE1);
    if (!paletteUploaded || std::memcmp(uploadedPalette, palette, sizeof uploadedPalette) != 0) {
        uint8_t rgba[256 * 4];
        for (int i = 0; i < 256; ++i) {
            rgba[4 * i] = palette[i].red;
            rgba[4 * i + 1] = palette[i].green;
            rgba[4 * i + 2] = palette[i].blue;
            rgba[4 * i + 3] = 255;
        }
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        std::memcpy(uploadedPalette, palette, sizeof uploadedPalette);
        paletteUploaded = true;
    }
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frameWidth, frameHeight, GL_RED, GL_UNSIGNED_BYTE, pixels);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Borders as up to four cleared rectangles and the picture as one triangle in its own viewport:
    // every pixel of the output is written once, and the shader runs only inside the picture.
    const int bottom = outHeight - placed.y - placed.h;
    const SDL_Rect borders[4] = {{0, 0, outWidth, bottom},
                                 {0, bottom + placed.h, outWidth, placed.y},
                                 {0, bottom, placed.x, placed.h},
                                 {placed.x + placed.w, bottom, outWidth - placed.x - placed.w, placed.h}};
    gl.glEnable(GL_SCISSOR_TEST);
    for (const SDL_Rect& b : borders) {
        if (b.w <= 0 || b.h <= 0) continue;
        gl.glScissor(b.x, b.y, b.w, b.h);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glViewport(placed.x, bottom, placed.w, placed.h);
    gl.glUniform4f(uniformPlaced, float(placed.x), float(outHeight - placed.y - placed.h), float(placed.w),
                   float(placed.h));
    gl.glUniform2f(uniformSize, float(frameWidth), float(frameHeight));
    gl.glUniform1f(uniformPrescale, float(prescale < 1 ? 1 : prescale));
    gl.glUniform1i(uniformSharp, sharp ? 1 : 0);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    if (readBack) {
        readBackPixels.resize(size_t(outWidth) * size_t(outHeight) * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, outWidth, outHeight, GL_RGBA, GL_UNSIGNED_BYTE, readBackPixels.data());
        readBackWidth = outWidth;
        readBackHeight = outHeight;
    }
    SDL_GL_SwapWindow(glWindow);
}

uint32_t GlShownPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= readBackWidth || y >= readBackHeight) return 0;
    const uint8_t* p = readBackPixels.data() + (size_t(readBackHeight - 1 - y) * size_t(readBackWidth) + size_t(x)) * 4;
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
