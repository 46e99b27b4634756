#pragma once
// The text edit fields: a callsign to block, a callsign to look up, and the simulators'
// package folders.
#include <string_view>

#include "core/parameters.h"

namespace ui {

// Enter in a text field: the status line cleared, then the field's command.
void gf_onTextFieldEnter(core::StringFieldParameter& field);

// BLOCK_CALLSIGN: 4 to 8 characters, upper-cased, are blocked (the tick removes the live
// aircraft with that callsign); an empty field unblocks.
void lf_blockCallsign();
// Forgets the blocked callsign (nothing when none is blocked).
void lf_unblockCallsign();
// CALLSIGN_2_OBJECTID: asks the tick for the object id of the aircraft with this callsign.
void lf_setCallsignToObjectId();
// A new packages folder for MSFS 2020 or MSFS 2024: taken (and the program restarts) when it
// holds Community; otherwise refused with the reason. The Community folder itself is taken as
// its packages folder when that also holds the simulator's official folder.
void lf_newSimPath(std::string_view utf8);
void lf_newMSFS2024SimPath(std::string_view utf8);

}  // namespace ui
