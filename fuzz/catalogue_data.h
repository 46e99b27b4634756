#pragma once
// The aircraft database and model fixes of the demo, read once, so that the readers get past
// the type and airline checks as on a real installation.
namespace fuzzsupport {

// The demo's aircraft database (types, airlines, registrations), read once: the readers that
// check a model, an airline or a registration against it then take their accepting paths too.
void loadAircraftDatabase();
// The database and the demo's model fixes, read once.
void loadCatalogueData();

}  // namespace fuzzsupport
