// park-map PARKING_FILE SIM_OBJECTS SIM_TRACKS OUT_PNG [LOG]
//
// Draws the park airport as the demo's simulated simulator saw it: every stand of the park
// airport (free, held by a live aircraft, by a live arrival creeping onto it, or by a static
// parked aircraft), the static parked aircraft that made place for a live arrival (with the
// arrival and the time they left, see stand_use.h) or were removed before the end for another
// reason (with the time they left), and the track of
// every live aircraft as the simulator received it. Each stand's label (its name, the aircraft
// that holds it, those that made place) sits near its circle, joined to it by a leader line,
// and overlaps no other label (label_layout.h).
//   parking file:  the file the program read (Log.txt: "Airport file read from ..."), read as
//                  the program reads it: with its learned twin's manual stands and corrections
//   sim objects:   "  12 KLM1234* created at 52.3081,4.7624 ... last at 52.3081,4.7624 ... removed at 95.2 s: title"
//   sim tracks:    "object\t12\tKLM1234\t8.000\t1", then "time\tlat\tlon\talt\tpitch\tbank\theading"
//   log:           the run's Log.txt, whose "makes place for" lines tell which static parked
//                  aircraft left for which arrival (without it, only an arrival that holds the
//                  stand at the end tells), whose "arrived at stand" lines which arrivals
//                  the program parked (without it, those on their stand's centre), and whose
//                  parking band, logged as the exit takes the traffic out, that the aircraft
//                  there at the end are those the exit's removals took out
// The last line printed gives the counts of the window's parking band, as the map found them.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/learned_merge.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_lookup.h"
#include "label_layout.h"
#include "run_files.h"
#include "stand_use.h"

namespace {

using parkmap::Aircraft;
using parkmap::kMetresPerDegree;
using parkmap::Stand;

constexpr double kMetresPerNm = 1852.0;

// The stands as the program has them: the parking file, then its learned twin (a handmade
// twin replaces the stands; else its manual stands are added and its corrections applied).
std::vector<Stand> readStands(const std::filesystem::path& file, std::string& airport) {
    pugi::xml_document document;
    if (!airports::lf_loadApf(document, file)) return {};
    airport = airports::lf_apfParamText(document, "airport_name").value_or("");
    airports::StandList list;
    airports::lf_readParkPositions(document, list);
    const std::filesystem::path learned = airports::lf_learnedApfPath(file);
    pugi::xml_document learnedDocument;
    if (learned != file && std::filesystem::exists(learned) && airports::lf_loadApf(learnedDocument, learned)) {
        if (airports::lf_apfParamText(learnedDocument, "handmade")) {
            list.clear();
            airports::lf_readParkPositions(learnedDocument, list);
        } else {
            airports::gf_mergeLearnedStands(learnedDocument, learned, list);
        }
    }
    std::vector<Stand> stands;
    for (const airports::Stand& s : list)
        stands.push_back({s.id, s.latitude, s.longitude, s.radius_nm * kMetresPerNm});
    return stands;
}

// One line of a stand's label.
struct LabelLine {
    std::string text;
    double r, g, b;
};

// A static parked aircraft that made place for an arrival: violet, its ring and its label line.
constexpr double kMadePlaceRgb[3] = {0.8, 0.55, 1.0};

std::vector<LabelLine> labelLines(const Stand& s) {
    std::vector<LabelLine> lines{{s.id, 0.85, 0.85, 0.85}};
    if (s.use == Stand::Live && parkmap::gf_heldFromOutside(s))
        lines.push_back(
            {fmt::format("{} stands {:.0f} m from its centre", s.holder, s.holderFromCentre_m), 1.0, 0.9, 0.3});
    else if (s.use == Stand::Live)
        lines.push_back({s.holder, 0.45, 0.95, 0.5});
    if (s.use == Stand::Arriving) lines.push_back({s.holder + " arriving", 0.45, 0.95, 0.5});
    if (s.use == Stand::Parked) lines.push_back({s.holder, 1.0, 0.7, 0.35});
    for (const parkmap::MadePlace& m : s.madePlaceBy)
        lines.push_back({parkmap::gf_madePlaceText(m), kMadePlaceRgb[0], kMadePlaceRgb[1], kMadePlaceRgb[2]});
    for (const auto& [tail, at_s] : s.removedTails)
        lines.push_back({fmt::format("{} removed at {:.0f} s", tail, at_s), 0.7, 0.7, 0.7});
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: park-map PARKING_FILE SIM_OBJECTS SIM_TRACKS OUT_PNG [LOG]\n";
        return 2;
    }
    std::string airport;
    std::vector<Stand> stands;
    try {
        stands = readStands(argv[1], airport);
    } catch (const std::exception& e) {
        std::cerr << "park-map: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    if (stands.empty()) {
        std::cerr << "park-map: no stands in " << argv[1] << "\n";
        return 1;
    }
    std::ifstream objectReport(argv[2]), trackLog(argv[3]);
    const std::vector<parkmap::Track> tracks = parkmap::gf_readTrackLog(trackLog);
    std::vector<Aircraft> aircraft = parkmap::gf_readObjectReport(objectReport);
    parkmap::gf_placeOnTracks(aircraft, tracks);
    parkmap::RunLog log;
    if (argc == 6) {
        std::ifstream logFile(argv[5]);
        log = parkmap::gf_readRunLog(logFile);
    }
    const parkmap::StandCounts counts = parkmap::gf_assignStandUse(stands, aircraft, log);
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
    const auto radius = [&](const Stand& s) { return std::max(s.radius_m * scale, 3.0); };

    constexpr int kLegend_px = 130;
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px + kLegend_px), cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0.16, 0.18, 0.21);
    cairo_paint(cr);

    // Live tracks, thin, in light blue; their last position a dot. Kept off the legend below.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width_px, height_px);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    for (const parkmap::Track& t : tracks) {
        if (t.points.empty() || (!t.tail.empty() && t.tail.back() == '*')) continue;
        cairo_set_source_rgba(cr, 0.45, 0.75, 1.0, 0.8);
        cairo_move_to(cr, x(t.points.front().second), y(t.points.front().first));
        for (const auto& [lat, lon] : t.points) cairo_line_to(cr, x(lon), y(lat));
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, x(t.points.back().second), y(t.points.back().first), 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Stands: free outlined grey, held by a live aircraft (parked or arriving) green, by a static
    // parked aircraft orange.
    for (const Stand& s : stands) {
        cairo_new_path(cr);
        cairo_arc(cr, x(s.lon), y(s.lat), radius(s), 0, 2 * M_PI);
        if (s.use == Stand::Free) {
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            if (s.use == Stand::Live || s.use == Stand::Arriving)
                cairo_set_source_rgba(cr, 0.3, 0.85, 0.4, 0.85);
            else
                cairo_set_source_rgba(cr, 1.0, 0.6, 0.2, 0.85);
            cairo_fill(cr);
        }
    }
    // The static parked aircraft: a dark mark; one that made place for a live arrival: a violet
    // ring; one removed before the end for another reason: a grey ring.
    for (const Aircraft& a : aircraft) {
        if (!a.parked() || a.cameAfterTheEnd) continue;
        cairo_new_path(cr);
        cairo_arc(cr, x(a.lon), y(a.lat), 3.0, 0, 2 * M_PI);
        if (a.removedEarly)
            cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        else if (a.madePlace)
            cairo_set_source_rgb(cr, kMadePlaceRgb[0], kMadePlaceRgb[1], kMadePlaceRgb[2]);
        else
            cairo_set_source_rgb(cr, 0.35, 0.15, 0.0);
        cairo_set_line_width(cr, a.madePlace ? 1.5 : 1.0);
        if (a.madePlace || a.removedEarly)
            cairo_stroke(cr);
        else
            cairo_fill(cr);
    }

    // Labels: the stands with most lines first, and of those the most crowded (least room
    // between its circle and the next), while there is most room left.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    constexpr double kFont = 11.0, kLine = 13.0, kPad = 3.0;
    cairo_set_font_size(cr, kFont);
    std::vector<parkmap::Circle> circles;
    for (const Stand& s : stands) circles.push_back({x(s.lon), y(s.lat), radius(s)});
    std::vector<double> room(stands.size(), std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < circles.size(); ++i)
        for (std::size_t j = 0; j < circles.size(); ++j)
            if (i != j)
                room[i] = std::min(room[i], std::hypot(circles[i].x - circles[j].x, circles[i].y - circles[j].y) -
                                                circles[i].r - circles[j].r);
    std::vector<std::size_t> order(stands.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::size_t la = labelLines(stands[a]).size(), lb = labelLines(stands[b]).size();
        return la != lb ? la > lb : room[a] < room[b];
    });
    std::vector<parkmap::LabelRequest> requests;
    for (const std::size_t i : order) {
        double width = 0.0;
        const auto lines = labelLines(stands[i]);
        for (const LabelLine& line : lines) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, line.text.c_str(), &extents);
            width = std::max(width, extents.x_advance);
        }
        requests.push_back({circles[i], width + 2 * kPad, static_cast<double>(lines.size()) * kLine + kPad});
    }
    const auto placed = parkmap::gf_placeLabels(requests, circles, {0, 0, double(width_px), double(height_px)});
    std::vector<std::string> unplaced;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Stand& s = stands[order[k]];
        const auto lines = labelLines(s);
        if (!placed[k]) {
            std::string text;
            for (const LabelLine& line : lines) text += (text.empty() ? "" : " ") + line.text;
            unplaced.push_back(text);
            continue;
        }
        const parkmap::Box& box = placed[k]->box;
        const parkmap::Segment& leader = placed[k]->leader;
        cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 0.8);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, leader.x0, leader.y0);
        cairo_line_to(cr, leader.x1, leader.y1);
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 0.1, 0.11, 0.13, 0.85);
        cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        cairo_fill(cr);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const LabelLine& line = lines[n];
            const double baseline = box.y0 + kPad + kLine * static_cast<double>(n) + kFont - 1.0;
            cairo_set_source_rgb(cr, line.r, line.g, line.b);
            cairo_move_to(cr, box.x0 + kPad, baseline);
            cairo_show_text(cr, line.text.c_str());
        }
    }

    // Legend: the counts of the window's parking band, in its words; then the key, each entry
    // in the colour it stands for.
    std::string heldFromOutside;
    for (const Stand& s : stands)
        if (s.use == Stand::Live && parkmap::gf_heldFromOutside(s))
            heldFromOutside += fmt::format("{}{} {:.0f} m from {}'s centre", heldFromOutside.empty() ? "" : ", ",
                                           s.holder, s.holderFromCentre_m, s.id);
    const std::string counts_text = fmt::format(
        "{}: # stands {}, parked static {}, parked live {} ({} where a static parked aircraft made place){}{}",
        airport.empty() ? "park airport" : airport, stands.size(), counts.parked, counts.live, counts.madePlace,
        counts.arriving > 0 ? fmt::format(", {} live arriving onto its stand", counts.arriving) : "",
        counts.liveBeyondTheCircle > 0
            ? fmt::format(", {} parked live outside its stand's circle: {}", counts.liveBeyondTheCircle,
                          heldFromOutside)
            : "");
    struct KeyEntry {
        std::string text;
        double r, g, b;
    };
    const std::vector<std::vector<KeyEntry>> key{
        {{"orange: held by a static parked aircraft", 1.0, 0.7, 0.35},
         {"green: held by a live aircraft (\"arriving\": creeping onto it as the run ended)", 0.45, 0.95, 0.5},
         {"live tracks in blue", 0.45, 0.75, 1.0}},
        {{"yellow \"m from its centre\": a live arrival parked there (Log.txt: \"arrived at stand\") standing outside "
          "the stand's circle",
          1.0, 0.9, 0.3}},
        {{"violet: a static parked aircraft that made place for a live arrival (Log.txt: \"makes place for\")",
          kMadePlaceRgb[0], kMadePlaceRgb[1], kMadePlaceRgb[2]},
         {"grey \"removed at\": taken away during the run for another reason (Log.txt names the rule)", 0.7, 0.7, 0.7}},
    };
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 12, height_px + 28);
    cairo_show_text(cr, counts_text.c_str());
    cairo_set_font_size(cr, 13);
    for (std::size_t row = 0; row < key.size(); ++row) {
        cairo_move_to(cr, 12, height_px + 52 + 20 * static_cast<double>(row));
        for (const KeyEntry& entry : key[row]) {
            cairo_set_source_rgb(cr, entry.r, entry.g, entry.b);
            cairo_show_text(cr, (entry.text + ";   ").c_str());
        }
    }
    if (!unplaced.empty()) {
        std::string text = "no room beside their stands:";
        for (const std::string& u : unplaced) text += "  " + u;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 12, height_px + 54 + 20 * static_cast<double>(key.size()));
        cairo_show_text(cr, text.c_str());
    }
    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), argv[4]);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "park-map: " << cairo_status_to_string(status) << "\n";
        return 1;
    }
    std::cout << counts_text << "\n";
    return 0;
}
