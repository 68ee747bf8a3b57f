// egl_headless.h: the off-screen backend: a GL context on Mesa's surfaceless EGL platform
// with a pbuffer as its default framebuffer, so the drawing code is the same as in a window.
#pragma once

bool headlessCreateGLWindow(int width, int height);
void headlessPresent();
