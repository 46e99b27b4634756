/*
 * Writes a synthetic tree of packages with aircraft.cfg files, plus files a livery scan has no use
 * for. writeTree plans each file, cfgText composes its sections, withLineEnds and utf16le give it
 * its final bytes, and writeBytes stores them. All random choices come from one Draw in a fixed
 * order, so the same seed and spec give the same tree, and an added or moved draw changes
 * everything after it. Files already below the root are overwritten if they have the same path and
 * otherwise left there.
 */
#include "livery_tree.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace livery_tree {

namespace {

// The engine's raw output is fixed by the standard; distributions are not, so they are not used.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    // Gives 0 to n - 1; n has to be positive, since n = 0 would divide by zero.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
    bool percent(int p) { return below(100) < p; }
    bool perMille(int p) { return below(1000) < p; }

private:
    std::mt19937 engine_;
};

// Pads with zeros but does not cut: number(7, 3) is 007 and number(1234, 3) stays 1234. The
// comparison comes first because the subtraction is unsigned and would wrap for a longer text.
std::string number(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

// None has to stay first and the other three directly behind it, because writeTree casts 1 +
// below(3) to this type.
enum class Fault { None, Gap, UnknownType, UnknownAirline };

// A file's text. Sections drawn by repeatPerMille take over the title earlierTitle (when
// there is one); firstTitle receives the title of the first section.
std::string cfgText(const std::string& type, const std::string& pkg, int file, int sections, Fault fault,
                    const std::string& earlierTitle, int repeatPerMille, std::string& firstTitle, Draw& draw) {
    std::string text;
    text.reserve(static_cast<std::size_t>(sections) * 420 + 600);
    text += "[VERSION]\nmajor = 1\nminor = 0\n\n[GENERAL]\natc_type = \"TT:ATCCOM.ATC_NAME GENERIC.0.text\"\n";
    // An unknown type is QX and the first two characters of the real one: A320 becomes QXA3. The
    // base container and the folder name keep the real type.
    text += "icao_type_designator = \"" + (fault == Fault::UnknownType ? std::string("QX") + type.substr(0, 2) : type) +
            "\"\n";
    text += "icao_manufacturer = \"GENERIC\"\nCategory = \"airplane\"\n\n[VARIATION]\nbase_container = \"..\\Generic_" +
            type + "\"\n\n";
    for (int s = 0; s < sections; ++s) {
        // A gap raises the number of the last section by one: three sections are numbered 0, 1, 3,
        // and a single one gets 1, leaving no section 0.
        const int n = fault == Fault::Gap && s == sections - 1 ? s + 1 : s;
        const std::string& airline = knownAirlines()[draw.below(static_cast<int>(knownAirlines().size()))];
        const std::string code = fault == Fault::UnknownAirline && s == 0 ? std::string("QQQQ") : airline;
        // In the first file there is no earlier title, so the && skips the draw altogether.
        const bool repeated = !earlierTitle.empty() && draw.perMille(repeatPerMille);
        const std::string title =
            repeated ? earlierTitle
                     : "Synthetic " + type + " " + code + " " + pkg + " " + number(file, 5) + "." + number(s, 2);
        // This may itself be a repeated title. It is then handed on again, so one title can travel
        // through several files.
        if (s == 0) firstTitle = title;
        text += "[FLTSIM." + std::to_string(n) + "]\n";
        text += "title = \"" + title + "\" ; generated\n";
        text += "model = \"\"\npanel = \"\"\nsound = \"\"\n";
        text += "texture = \"" + code + "_" + std::to_string(s) + "\"\n";
        // For BAW, file 1234 and section 5 this gives BA-23405. The file number is taken modulo
        // 1000, so ids can recur in large trees.
        if (draw.percent(60)) text += "atc_id = \"" + code.substr(0, 2) + "-" + number(file % 1000, 3) + number(s, 2) + "\"\n";
        text += "atc_airline = \"" + code + " Airways\"\n";
        text += "icao_airline = \"" + code + "\"\n";
        text += draw.percent(10) ? "atc_parking_types = \"RAMP_CARGO\"\n" : "atc_parking_types = \"GATE, RAMP\"\n";
        text += "atc_parking_codes = \"" + code + "\"\n";
        text += "ui_variation = \"" + title + "\"\ndescription = \"A synthetic livery for measuring the scan.\"\n";
        text += "isAirTraffic = 1\nisUserSelectable = 0\n\n";
    }
    return text;
}

// Has to run before utf16le, which turns each character into two bytes; a lone CR byte put in
// afterwards would break the pairs.
std::string withLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// FF FE is the little-endian byte order mark. Adding a zero byte to each character is right for
// ASCII only, so the text must not hold anything else.
std::string utf16le(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    out.reserve(ascii.size() * 2 + 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the bytes as built; text mode on Windows would turn each CR LF into CR CR
    // LF.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

const std::vector<std::string>& knownTypes() {
    // Draws pick by index, so adding, removing or reordering entries changes the tree for a given
    // seed. The same holds for the airlines.
    static const std::vector<std::string> types = {"A319", "A320", "A321", "A20N", "A21N", "A332", "A333", "A359",
                                                   "B738", "B38M", "B739", "B744", "B748", "B77W", "B789", "E190",
                                                   "E195", "CRJ9", "DH8D", "AT76"};
    return types;
}

const std::vector<std::string>& knownAirlines() {
    static const std::vector<std::string> airlines = {"AAL", "AFR", "BAW", "DAL", "DLH", "EZY", "IBE", "KLM",
                                                      "QTR", "RYR", "SAS", "SWR", "THY", "UAE", "UAL", "WZZ"};
    return airlines;
}

TreeSummary writeTree(const std::filesystem::path& root, const TreeSpec& wanted) {
    // At least one livery per file means that each file gets a section 0, from which the title for
    // the next file is taken.
    if (wanted.packages < 1 || wanted.cfgFiles < 1 || wanted.liveries < wanted.cfgFiles)
        throw std::invalid_argument("need at least one package, one file and one livery per file");
    Draw draw(wanted.seed);
    TreeSummary summary;
    const std::filesystem::path community = root / "Community";
    std::string earlierTitle;  // the first title of the file before
    for (int file = 0; file < wanted.cfgFiles; ++file) {
        // Files are dealt to the packages in turn, so with more packages than files the later
        // packages are not created.
        const int pkgIndex = file % wanted.packages;
        const std::string pkg = "traffic-pack-" + number(pkgIndex, 3);
        // Spread the liveries evenly, the remainder over the first files.
        const int sections = wanted.liveries / wanted.cfgFiles + (file < wanted.liveries % wanted.cfgFiles ? 1 : 0);
        Fault fault = Fault::None;
        if (draw.perMille(wanted.faultyPerMille)) fault = static_cast<Fault>(1 + draw.below(3));
        const std::string& type = knownTypes()[draw.below(static_cast<int>(knownTypes().size()))];
        std::string firstTitle;
        const std::string text = withLineEnds(
            cfgText(type, pkg, file, sections, fault, earlierTitle, wanted.repeatedTitlePerMille, firstTitle, draw));
        earlierTitle = firstTitle;
        // One draw decides between three encodings. With utf16Percent 10 and bomPercent 20, 0 to 9
        // is UTF-16, 10 to 29 is UTF-8 with a mark, and the rest is plain.
        const int encoding = draw.below(100);
        std::string bytes;
        if (encoding < wanted.utf16Percent)
            bytes = utf16le(text);
        else if (encoding < wanted.utf16Percent + wanted.bomPercent)
            bytes = "\xEF\xBB\xBF" + text;
        else
            bytes = text;
        writeBytes(community / pkg / "SimObjects" / "Airplanes" / (type + "_" + number(file, 5)) / "aircraft.cfg", bytes);
        ++summary.cfgFiles;
        summary.sections += sections;
        // Counts the bytes after encoding, so a UTF-16 file adds about twice its text length.
        summary.cfgBytes += bytes.size();
    }
    // Noise: scenery-like files, half of them inside an airport package the walk prunes.
    for (int i = 0; i < wanted.noiseFiles; ++i) {
        const bool airport = i % 2 == 0;
        const std::filesystem::path pkg = community / (airport ? "sample-airport-xxxx" : "sample-scenery-objects");
        // Fifty consecutive numbers share a folder name, but even and odd ones go to different
        // packages, so each folder holds up to 25 files. They are not counted in the summary.
        writeBytes(pkg / "scenery" / ("folder" + number(i / 50, 3)) / ("object" + number(i, 5) + ".bgl"),
                   std::string(64, static_cast<char>('a' + i % 26)));
    }
    return summary;
}

}  // namespace livery_tree
