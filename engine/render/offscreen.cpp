#include "engine/render/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace Engine {

namespace {

// Matches whole names in a space-separated list. Looking for "EGL_a" in "EGL_a_b EGL_a", the first
// hit is followed by '_' and is passed over, and the second ends the string and counts.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The surfaceless platform needs no X server; the default display is the fallback.
EGLDisplay OpenDisplayOnce() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

// One display for the life of the process: drivers are slow to start, and
// stopping one (eglTerminate) unloads it with memory it never gave back.
EGLDisplay OpenDisplay() {
    // Initialised on the first call only, so a failure is remembered too and later calls get
    // EGL_NO_DISPLAY again.
    static EGLDisplay display = OpenDisplayOnce();
    return display;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height,
                                                           std::string& error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = "the picture size must be 1 to 8192 pixels on a side";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> c(new OffscreenContext);
    c->width_ = width;
    c->height_ = height;
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display";
        return nullptr;
    }
    c->display_ = display;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Without pbuffers, a surfaceless context still draws into the FBO.
    const EGLint anySurface[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    if ((!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) &&
        (!eglChooseConfig(display, anySurface, &config, 1, &count) || count < 1)) {
        error = "no EGL configuration for GL ES 2";
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "cannot create a GL ES 2 context";
        return nullptr;
    }
    c->context_ = context;
    // A tiny pbuffer keeps drivers happy that want a surface; drawing goes to the FBO.
    const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbuffer);
    c->surface_ = surface == EGL_NO_SURFACE ? nullptr : surface;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        error = "cannot make the GL ES 2 context current";
        return nullptr;
    }
    glGenFramebuffers(1, &c->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer_);
    glGenRenderbuffers(1, &c->colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, c->colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, width, height);
    if (glGetError() != GL_NO_ERROR)
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->colour_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the off-screen framebuffer is incomplete";
        return nullptr;
    }
    return c;
}

OffscreenContext::~OffscreenContext() {
    if (!display_) return;
    // The GL names go first, while the context is still current; it is then released so that
    // destroying it takes effect at once.
    if (context_) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    if (surface_ && surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
}

}  // namespace Engine
