#pragma once
// Choosing the window layer's backend, once, before any window exists.
// Selecting again starts from nothing (no classes, windows or messages): tests
// select the headless backend afresh in each test.
namespace platform::gui {

class HeadlessRecorder;

// The real screen, through FLTK.
void gf_useFltkBackend();
// Nothing on screen; records what a user would see (see headless.h).
HeadlessRecorder& gf_useHeadlessBackend();
// FLTK, or headless when the environment variable VURN_HEADLESS is "1".
void gf_useBackendFromEnvironment();

}  // namespace platform::gui
