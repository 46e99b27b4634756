// park-map PARKING_FILE SIM_OBJECTS SIM_TRACKS OUT_PNG
//
// Draws the park airport as the demo's simulated simulator saw it: every stand of the parking
// file (free, taken by a live aircraft, or holding a static parked aircraft), the static
// parked aircraft (crossed out where one made place for a live arrival, see stand_use.h), and
// the track of every live aircraft as the simulator received it.
//   parking file:  <parkpositions><parkpos id="D7" latitude="52.3081" longitude="4.7624" radius="20.0"/>
//   sim objects:   "  12 KLM1234* created at 52.3081,4.7624 ... last at 52.3081,4.7624 ... removed at 95.2 s: title"
//   sim tracks:    "object\t12\tKLM1234\t8.000\t1", then "time\tlat\tlon\talt\tpitch\tbank\theading"
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "stand_use.h"

namespace {

using parkmap::Aircraft;
using parkmap::kMetresPerDegree;
using parkmap::Stand;

struct Track {
    std::string tail;
    std::vector<std::pair<double, double>> points;  // lat, lon
};

std::vector<Stand> readStands(const std::string& file, std::string& airport) {
    pugi::xml_document doc;
    std::vector<Stand> stands;
    if (!doc.load_file(file.c_str())) return stands;
    for (const auto& p : doc.select_nodes("//parameter[@name='airport_name']"))
        airport = p.node().attribute("value").as_string();
    for (const auto& node : doc.child("parkpositions").children("parkpos"))
        stands.push_back({node.attribute("id").as_string(), node.attribute("latitude").as_double(),
                          node.attribute("longitude").as_double(), node.attribute("radius").as_double()});
    return stands;
}

std::vector<Aircraft> readObjects(const std::string& file) {
    std::vector<Aircraft> aircraft;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the count
    while (std::getline(in, line))
        if (auto a = parkmap::gf_parseObjectLine(line)) aircraft.push_back(*a);
    return aircraft;
}

std::vector<Track> readTracks(const std::string& file) {
    std::vector<Track> tracks;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        std::getline(fields, first, '\t');
        if (first == "object") {
            std::string id, tail;
            std::getline(fields, id, '\t');
            std::getline(fields, tail, '\t');
            tracks.push_back({tail, {}});
            continue;
        }
        if (tracks.empty()) continue;
        double lat = 0.0, lon = 0.0;
        if (std::sscanf(line.c_str(), "%*[^\t]\t%lf\t%lf", &lat, &lon) == 2) tracks.back().points.emplace_back(lat, lon);
    }
    return tracks;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: park-map PARKING_FILE SIM_OBJECTS SIM_TRACKS OUT_PNG\n";
        return 2;
    }
    std::string airport;
    std::vector<Stand> stands = readStands(argv[1], airport);
    const std::vector<Track> tracks = readTracks(argv[3]);
    if (stands.empty()) {
        std::cerr << "park-map: no stands in " << argv[1] << "\n";
        return 1;
    }
    std::vector<Aircraft> aircraft = readObjects(argv[2]);
    const parkmap::StandCounts counts = parkmap::gf_assignStandUse(stands, aircraft);
    // The stands' box with a margin; metres east and north of its south-west corner.
    double south = 90, north = -90, west = 180, east = -180;
    for (const Stand& s : stands) {
        south = std::min(south, s.lat), north = std::max(north, s.lat);
        west = std::min(west, s.lon), east = std::max(east, s.lon);
    }
    const double cosLat = std::cos((south + north) / 2.0 * M_PI / 180.0);
    const double margin_m = 250.0;
    const double width_m = (east - west) * cosLat * kMetresPerDegree + 2 * margin_m;
    const double height_m = (north - south) * kMetresPerDegree + 2 * margin_m;
    const int width_px = 1600;
    const double scale = width_px / width_m;
    const int height_px = std::clamp(static_cast<int>(height_m * scale), 400, 2400);
    const auto x = [&](double lon) { return ((lon - west) * cosLat * kMetresPerDegree + margin_m) * scale; };
    const auto y = [&](double lat) { return height_px - ((lat - south) * kMetresPerDegree + margin_m) * scale; };

    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px + 60), cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0.16, 0.18, 0.21);
    cairo_paint(cr);

    // Live tracks, thin, in light blue; their last position a dot.
    cairo_set_line_width(cr, 1.5);
    for (const Track& t : tracks) {
        if (t.points.empty() || (!t.tail.empty() && t.tail.back() == '*')) continue;
        cairo_set_source_rgba(cr, 0.45, 0.75, 1.0, 0.8);
        cairo_move_to(cr, x(t.points.front().second), y(t.points.front().first));
        for (const auto& [lat, lon] : t.points) cairo_line_to(cr, x(lon), y(lat));
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, x(t.points.back().second), y(t.points.back().first), 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Stands: free outlined grey, taken by a live aircraft green, a static parked aircraft orange.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (const Stand& s : stands) {
        const double r = std::max(s.radius_m * scale, 3.0);
        cairo_new_path(cr);  // no line from the last label
        cairo_arc(cr, x(s.lon), y(s.lat), r, 0, 2 * M_PI);
        if (s.use == Stand::Free) {
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            if (s.use == Stand::Live)
                cairo_set_source_rgba(cr, 0.3, 0.85, 0.4, 0.85);
            else
                cairo_set_source_rgba(cr, 1.0, 0.6, 0.2, 0.85);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x(s.lon) + r + 2, y(s.lat) + 3);
        cairo_show_text(cr, s.id.c_str());
    }
    // The static parked aircraft: a dark mark and the tail number; one that made place for a
    // live arrival: a ring, its tail number crossed out.
    for (const Aircraft& a : aircraft) {
        if (!a.parked()) continue;
        cairo_new_path(cr);
        cairo_arc(cr, x(a.lon), y(a.lat), 3.0, 0, 2 * M_PI);
        if (a.madePlace) {
            cairo_set_source_rgb(cr, 0.1, 0.3, 0.1);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            cairo_set_source_rgb(cr, 0.35, 0.15, 0.0);
            cairo_fill(cr);
        }
        cairo_text_extents_t extents;
        cairo_text_extents(cr, a.tail.c_str(), &extents);
        const double tx = x(a.lon) - 12, ty = y(a.lat) - 8;
        cairo_set_source_rgb(cr, a.madePlace ? 0.75 : 1.0, a.madePlace ? 0.75 : 0.8, a.madePlace ? 0.75 : 0.5);
        cairo_move_to(cr, tx, ty);
        cairo_show_text(cr, a.tail.c_str());
        if (a.madePlace) {
            cairo_move_to(cr, tx, ty + extents.y_bearing + extents.height / 2.0);
            cairo_rel_line_to(cr, extents.x_advance, 0);
            cairo_stroke(cr);
        }
    }
    // Legend.
    char legend[256];
    std::snprintf(legend, sizeof legend,
                  "%s: %zu stands, %d with a static parked aircraft (orange), %d taken by live aircraft (green), "
                  "%d of them where a static parked aircraft made place (crossed out); live tracks in blue",
                  airport.empty() ? "park airport" : airport.c_str(), stands.size(), counts.parked, counts.live,
                  counts.madePlace);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 12, height_px + 36);
    cairo_show_text(cr, legend);
    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), argv[4]);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "park-map: " << cairo_status_to_string(status) << "\n";
        return 1;
    }
    std::cout << legend << "\n";
    return 0;
}
