// What the steps of the GL present path cost on the machine's OpenGL in a 1024 x 768 window: the
// floor under any shader (a swap, a clear, one constant colour over the output), the palette lookup
// of a whole frame, the blit of a frame to the window and a bilinear fetch per output pixel. On
// Mesa's llvmpipe pinned to one core, every fragment is shaded on the calling thread, so these
// bound what the game's GL path can reach. Needs an X display with GL (bench-process.sh runs it
// under its Xvfb); without one it says so and measures nothing.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int OUT_W = 1024, OUT_H = 768, FRAME_W = 640, FRAME_H = 480;

#define VX_BENCH_GL(X)                                                  \
    X(decltype(&::glClear), glClear)                                    \
    X(decltype(&::glFinish), glFinish)                                  \
    X(decltype(&::glViewport), glViewport)                              \
    X(decltype(&::glGenTextures), glGenTextures)                        \
    X(decltype(&::glBindTexture), glBindTexture)                        \
    X(decltype(&::glTexParameteri), glTexParameteri)                    \
    X(decltype(&::glTexImage2D), glTexImage2D)                          \
    X(decltype(&::glDrawArrays), glDrawArrays)                          \
    X(decltype(&::glGetString), glGetString)                            \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                          \
    X(PFNGLCREATESHADERPROC, glCreateShader)                            \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                            \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                          \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                            \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                              \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                  \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                      \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                      \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                      \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)            \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)

struct Gl {
#define VX_DECLARE(type, name) type name = nullptr;
    VX_BENCH_GL(VX_DECLARE)
#undef VX_DECLARE
};

Gl gl;
SDL_Window* window = nullptr;
GLuint constantProgram = 0, lookupProgram = 0, bilinearProgram = 0, pictureBuffer = 0;

const char* kVertex = R"(#version 330 core
out vec2 place;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    place = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

GLuint Program(const char* fragment) {
    GLuint program = gl.glCreateProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), kVertex}, std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
        GLuint shader = gl.glCreateShader(type);
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        gl.glAttachShader(program, shader);
    }
    gl.glLinkProgram(program);
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "frame"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program, "palette"), 1);
    gl.glUniform1i(gl.glGetUniformLocation(program, "picture"), 2);
    return program;
}

GLuint Texture(GLenum unit, GLint internal, int w, int h, GLenum format, GLint filter, const void* pixels) {
    GLuint t = 0;
    gl.glGenTextures(1, &t);
    gl.glActiveTexture(unit);
    gl.glBindTexture(GL_TEXTURE_2D, t);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    return t;
}

// The same textures, formats and shaders as the game's GL path.
bool OpenGl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // SDL's offscreen driver would give a surfaceless context: nothing reaches a window there.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (SDL_strcmp(driver, "x11") != 0 && SDL_strcmp(driver, "wayland") != 0)) {
        SDL_SetError("no window system");
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("gl floor", 0, 0, OUT_W, OUT_H, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (!window || !SDL_GL_CreateContext(window)) return false;
    SDL_GL_SetSwapInterval(0);
#define VX_LOAD(type, name)                                                \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));        \
    if (!gl.name) return false;
    VX_BENCH_GL(VX_LOAD)
#undef VX_LOAD
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    std::vector<uint8_t> frame(size_t(FRAME_W) * FRAME_H), palette(256 * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + i / FRAME_W);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 5);
    Texture(GL_TEXTURE0, GL_R8, FRAME_W, FRAME_H, GL_RED, GL_NEAREST, frame.data());
    Texture(GL_TEXTURE1, GL_RGBA8, 256, 1, GL_RGBA, GL_NEAREST, palette.data());
    const GLuint picture = Texture(GL_TEXTURE2, GL_RGBA, FRAME_W, FRAME_H, GL_BGRA, GL_LINEAR, nullptr);
    gl.glGenFramebuffers(1, &pictureBuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    constantProgram = Program("#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(0.2, 0.4, 0.6, 1.0); }\n");
    lookupProgram = Program(R"(#version 330 core
uniform sampler2D frame;
uniform sampler2D palette;
out vec4 colour;
void main() {
    int index = int(texelFetch(frame, ivec2(gl_FragCoord.xy), 0).r * 255.0 + 0.5);
    colour = texelFetch(palette, ivec2(index, 0), 0);
}
)");
    bilinearProgram = Program(R"(#version 330 core
uniform sampler2D picture;
in vec2 place;
out vec4 colour;
void main() { colour = texture(picture, place); }
)");
    return true;
}

void Output() {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, OUT_W, OUT_H);
}

// A swap of a window nothing was drawn into.
void BM_SwapUntouched(benchmark::State& state) {
    for (auto _ : state) SDL_GL_SwapWindow(window);
}

// A clear of the whole output and a swap: the least a frame that draws anything pays.
void BM_ClearSwap(benchmark::State& state) {
    Output();
    for (auto _ : state) {
        gl.glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
}

// The trivial shader: one constant colour over the whole output, then a swap.
void BM_ConstantSwap(benchmark::State& state) {
    Output();
    gl.glUseProgram(constantProgram);
    for (auto _ : state) {
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(window);
    }
}

// The same without the swap: what shading costs alone.
void BM_ConstantFinish(benchmark::State& state) {
    Output();
    gl.glUseProgram(constantProgram);
    for (auto _ : state) {
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glFinish();
    }
}

// Pass 1 for a frame that changed everywhere: every pixel's index through the palette.
void BM_LookupWholeFrame(benchmark::State& state) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer);
    gl.glViewport(0, 0, FRAME_W, FRAME_H);
    gl.glUseProgram(lookupProgram);
    for (auto _ : state) {
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glFinish();
    }
    Output();
}

// Pass 2 at one to one: the colour texture blitted upright into the middle of the window.
void BM_BlitFrameToWindow(benchmark::State& state) {
    Output();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureBuffer);
    const int x = (OUT_W - FRAME_W) / 2, y = (OUT_H - FRAME_H) / 2;
    for (auto _ : state) {
        gl.glBlitFramebuffer(0, 0, FRAME_W, FRAME_H, x, y + FRAME_H, x + FRAME_W, y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glFinish();
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Pass 2 of a scale that fills the output: one bilinear fetch per output pixel, the least any
// filtered scale costs.
void BM_BilinearWholeOutput(benchmark::State& state) {
    Output();
    gl.glUseProgram(bilinearProgram);
    for (auto _ : state) {
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glFinish();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!OpenGl()) {
        std::printf("bench_gl_floor: no OpenGL 3.3 window here (%s); nothing measured\n", SDL_GetError());
        return 0;
    }
    for (auto* bench : {benchmark::RegisterBenchmark("BM_SwapUntouched", BM_SwapUntouched),
                        benchmark::RegisterBenchmark("BM_ClearSwap", BM_ClearSwap),
                        benchmark::RegisterBenchmark("BM_ConstantSwap", BM_ConstantSwap),
                        benchmark::RegisterBenchmark("BM_ConstantFinish", BM_ConstantFinish),
                        benchmark::RegisterBenchmark("BM_LookupWholeFrame", BM_LookupWholeFrame),
                        benchmark::RegisterBenchmark("BM_BlitFrameToWindow", BM_BlitFrameToWindow),
                        benchmark::RegisterBenchmark("BM_BilinearWholeOutput", BM_BilinearWholeOutput)})
        bench->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    SDL_Quit();
    return 0;
}
