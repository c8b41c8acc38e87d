// A plain OpenGL program, for what the 3D view may run with: one SDL window with one OpenGL
// context and a textured square in it, shown; it prints "drawn" once the first frame is swapped,
// then keeps drawing until it is closed or signalled.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("plain GL", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_OPENGL);
    if (!window || !SDL_GL_CreateContext(window)) return 1;
    const unsigned char texels[4 * 4] = {255, 255, 0,   255, 0,   0,   255, 255,
                                         0,   0,   255, 255, 255, 255, 0,   255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    for (bool first = true;; first = false) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-0.5f, -0.5f);
        glTexCoord2f(1, 0), glVertex2f(0.5f, -0.5f);
        glTexCoord2f(1, 1), glVertex2f(0.5f, 0.5f);
        glTexCoord2f(0, 1), glVertex2f(-0.5f, 0.5f);
        glEnd();
        SDL_GL_SwapWindow(window);
        if (first) {
            std::puts("drawn");
            std::fflush(stdout);
        }
        SDL_Delay(16);
    }
}
