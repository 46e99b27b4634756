#pragma once
// Where the park map writes each stand's label: near its own circle, overlapping no other
// label, no stand's circle and no other label's leader line. Stands 30 px apart with callsigns
// 60 px wide cannot all have their label beside their circle, so a label next to two stands
// would be read as either's: every label is joined to its own stand by a leader line, which
// crosses no label and no other stand either.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace parkmap {

struct Box {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool overlaps(const Box& o, double gap) const {
        return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap;
    }
    bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

struct Circle {
    double x = 0.0, y = 0.0, r = 0.0;
};

struct Segment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// One label: the stand it belongs to and the size of its text block.
struct LabelRequest {
    Circle stand;
    double width = 0.0, height = 0.0;
};

struct PlacedLabel {
    Box box;
    Segment leader;  // from the box to its stand's rim
};

namespace detail {

inline bool lf_circleMeetsBox(const Circle& c, const Box& b, double gap) {
    const double nx = std::clamp(c.x, b.x0, b.x1), ny = std::clamp(c.y, b.y0, b.y1);
    return std::hypot(c.x - nx, c.y - ny) < c.r + gap;
}

inline double lf_cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

inline bool lf_segmentsCross(const Segment& a, const Segment& b) {
    const double d1 = lf_cross(a.x1 - a.x0, a.y1 - a.y0, b.x0 - a.x0, b.y0 - a.y0);
    const double d2 = lf_cross(a.x1 - a.x0, a.y1 - a.y0, b.x1 - a.x0, b.y1 - a.y0);
    const double d3 = lf_cross(b.x1 - b.x0, b.y1 - b.y0, a.x0 - b.x0, a.y0 - b.y0);
    const double d4 = lf_cross(b.x1 - b.x0, b.y1 - b.y0, a.x1 - b.x0, a.y1 - b.y0);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

inline bool lf_segmentMeetsBox(const Segment& s, const Box& b, double gap) {
    const Box g{b.x0 - gap, b.y0 - gap, b.x1 + gap, b.y1 + gap};
    const auto in = [&](double x, double y) { return x >= g.x0 && x <= g.x1 && y >= g.y0 && y <= g.y1; };
    if (in(s.x0, s.y0) || in(s.x1, s.y1)) return true;
    const Segment edges[] = {{g.x0, g.y0, g.x1, g.y0}, {g.x1, g.y0, g.x1, g.y1}, {g.x1, g.y1, g.x0, g.y1},
                             {g.x0, g.y1, g.x0, g.y0}};
    return std::any_of(std::begin(edges), std::end(edges), [&](const Segment& e) { return lf_segmentsCross(s, e); });
}

// The segment from a point to a circle's rim, on the line to its centre, meets the circle
// only at that rim: the leader may end on its own stand, no other.
inline bool lf_segmentMeetsCircle(const Segment& s, const Circle& c, double gap) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 == 0.0 ? 0.0 : std::clamp(((c.x - s.x0) * dx + (c.y - s.y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(s.x0 + t * dx - c.x, s.y0 + t * dy - c.y) < c.r + gap;
}

// The leader: from the box's nearest point towards the stand, ending on its rim.
inline Segment lf_leader(const Circle& c, const Box& b) {
    const double nx = std::clamp(c.x, b.x0, b.x1), ny = std::clamp(c.y, b.y0, b.y1);
    const double d = std::hypot(nx - c.x, ny - c.y);
    return {nx, ny, c.x + (nx - c.x) / d * c.r, c.y + (ny - c.y) / d * c.r};
}

}  // namespace detail

// Places the labels in the order given. Each label tries rings of growing distance around its
// stand, and on each ring the directions up, down, right, left and the diagonals between them;
// it takes the first place that overlaps nothing placed before, no circle and no leader line,
// inside the bounds. A label that finds no place within the rings is left out (nullopt).
inline std::vector<std::optional<PlacedLabel>> lf_placeInOrder(const std::vector<LabelRequest>& labels,
                                                                const std::vector<std::size_t>& order,
                                                                const std::vector<Circle>& stands, const Box& bounds) {
    constexpr double kGap = 2.0, kRingStep = 5.0, kShortestLeader = 5.0;
    constexpr int kRings = 100, kDirections = 16;
    // 0 up, 1 down, 2 right, 3 left, then the angles between them
    static constexpr double kOrder[kDirections] = {-90, 90, 0, 180, -45, -135, 45, 135,
                                                   -67.5, -112.5, 67.5, 112.5, -22.5, -157.5, 22.5, 157.5};
    std::vector<std::optional<PlacedLabel>> placed(labels.size());
    std::vector<Box> boxes;
    std::vector<Segment> leaders;
    const auto free = [&](const Box& box, const Segment& leader, const Circle& own) {
        if (!box.inside(bounds)) return false;
        for (const Box& b : boxes)
            if (b.overlaps(box, kGap) || detail::lf_segmentMeetsBox(leader, b, kGap)) return false;
        for (const Segment& s : leaders)
            if (detail::lf_segmentMeetsBox(s, box, kGap) || detail::lf_segmentsCross(leader, s)) return false;
        for (const Circle& c : stands) {
            if (detail::lf_circleMeetsBox(c, box, kGap)) return false;
            const bool isOwn = c.x == own.x && c.y == own.y;
            if (!isOwn && detail::lf_segmentMeetsCircle(leader, c, 0.0)) return false;
        }
        return true;
    };
    for (const std::size_t i : order) {
        const LabelRequest& label = labels[i];
        const Circle& c = label.stand;
        const double hw = label.width / 2.0, hh = label.height / 2.0;
        for (int ring = 0; ring < kRings && !placed[i]; ++ring) {
            const double distance = c.r + kShortestLeader + kRingStep * ring;
            for (int k = 0; k < kDirections && !placed[i]; ++k) {
                const double a = kOrder[k] * 3.141592653589793 / 180.0;
                const double ux = std::cos(a), uy = std::sin(a);
                const double reach = distance + hw * std::fabs(ux) + hh * std::fabs(uy);
                const double cx = c.x + ux * reach, cy = c.y + uy * reach;
                const Box box{cx - hw, cy - hh, cx + hw, cy + hh};
                const Segment leader = detail::lf_leader(c, box);
                if (!free(box, leader, c)) continue;
                placed[i] = PlacedLabel{box, leader};
                boxes.push_back(box);
                leaders.push_back(leader);
            }
        }
    }
    return placed;
}

// The labels placed in the order given; where some found no place, the layout is made again
// with those first (a label boxed in by its neighbours' labels gets the room by its stand, and
// they find other room), a few times, keeping the layout that left out fewest.
inline std::vector<std::optional<PlacedLabel>> gf_placeLabels(const std::vector<LabelRequest>& labels,
                                                               const std::vector<Circle>& stands, const Box& bounds) {
    constexpr int kAttempts = 6;
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto leftOut = [](const std::vector<std::optional<PlacedLabel>>& p) {
        return std::count_if(p.begin(), p.end(), [](const auto& l) { return !l.has_value(); });
    };
    std::vector<std::optional<PlacedLabel>> best = lf_placeInOrder(labels, order, stands, bounds);
    std::vector<std::optional<PlacedLabel>> last = best;
    for (int attempt = 1; attempt < kAttempts && leftOut(best) > 0; ++attempt) {
        std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return !last[i].has_value(); });
        last = lf_placeInOrder(labels, order, stands, bounds);
        if (leftOut(last) < leftOut(best)) best = last;
    }
    return best;
}

}  // namespace parkmap
