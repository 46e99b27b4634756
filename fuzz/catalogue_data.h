#pragma once
// The aircraft database and model fixes of the demo, read once, so that the aircraft.cfg
// readers get past the type and airline checks as on a real installation.
namespace fuzzsupport {

void loadCatalogueData();

}  // namespace fuzzsupport
