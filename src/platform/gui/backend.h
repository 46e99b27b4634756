#pragma once
// Choosing the window layer's backend, once, before any window exists.
// Selecting again starts from nothing (no classes, windows or messages): tests
// select the headless backend afresh in each test.
namespace platform::gui {

class HeadlessRecorder;

#ifdef _WIN32
// The real screen, through the system's own windows, controls and GDI.
void gf_useWin32Backend();
#else
// The real screen, through FLTK.
void gf_useFltkBackend();
#endif
// Nothing on screen; records what a user would see (see headless.h).
HeadlessRecorder& gf_useHeadlessBackend();
// The real screen (Win32 on Windows, FLTK elsewhere), or headless when the environment
// variable VURN_HEADLESS is "1".
void gf_useBackendFromEnvironment();

}  // namespace platform::gui
