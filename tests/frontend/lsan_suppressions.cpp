// The render test of this folder opens a window: the system libraries behind it (SDL's D-Bus
// session, Mesa's GLX and software driver) keep allocations for the life of the process, which the
// leak checker is told to leave alone so it still reports ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libX11.so\n";
}
