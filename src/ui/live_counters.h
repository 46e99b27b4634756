#pragma once
// The live-aircraft counter of the status panel, refreshed by the main loop's tick.

namespace ui {

// Counts the live aircraft in the simulator that are not standing at a stand; when the count
// changed, stores it in the main window and repaints the band that shows "live: {:3}".
// (The parked counters of the parking band follow the parking code's own refresh.)
void gf_updateLiveCounters();

}  // namespace ui
