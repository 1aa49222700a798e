// Proves that the sanitizer suite still finds leaks, and that it does so after a GL driver was
// loaded and unloaded (the driver's modules use dynamic TLS, which once crashed the leak checker at
// exit). Opens an off-screen GL ES context, draws one frame, closes SDL, then drops one block of a
// size nothing else allocates; the test passes only if the report names that block.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kProbeBytes = 4242;
void* volatile g_sink = nullptr;

void DrawOneFrame() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("no video (%s): leak check only\n", SDL_GetError());
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("leak-probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context) {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        std::printf("GL frame drawn: %d,%d,%d\n", pixel[0], pixel[1], pixel[2]);
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}
} // namespace

int main() {
    DrawOneFrame();
    void* block = std::malloc(kProbeBytes);
    std::memset(block, 7, kProbeBytes);
    g_sink = block;
    g_sink = nullptr; // now unreachable: the checker must report it at exit
    return 0;
}
