// Builds with the leak checker only: libdbus, which SDL opens for the desktop session, keeps a
// buffer that only dbus_shutdown frees, and SDL 2.26 never calls it. The checker leaves that one
// alone and still reports ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
