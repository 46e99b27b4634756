#pragma once
// The live-aircraft counter of the status panel, refreshed by the main loop's tick.

namespace ui {

// Counts the live aircraft in the simulator that are not standing at a stand; when the count
// changed, stores it in the main window and repaints the band that shows "live: {:3}". Then
// refreshes "parked live" and "parked static" of the parking band (repainted when changed).
void gf_updateLiveCounters();

}  // namespace ui
