/*
 * Resolves an airport code to its parking file, and a parking file to the path of its learned
 * twin. The add-on folders are searched before the stock archive, so a file or working link there
 * hides the stock one. A link file stands for the archived file named in its first line.
 * gf_apfExists checks the same names without opening links, so it can be true where gf_findApfPath
 * returns the empty path. The learned path is made by replacing text in the path, which relies on
 * paths staying relative.
 */
#include "airports/parking_lookup.h"

#include <fstream>
#include <list>
#include <string>

#include "airports/parking_file_reader.h"
#include "airports/parking_folders.h"
#include "core/file_utils.h"

namespace airports {

namespace {

// exists() that throws on every error but "not found", naming the operation "exists".
bool lf_exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

// The target of a link file when both exist, else the empty path.
std::filesystem::path lf_linkTarget(const std::filesystem::path& linkFile) {
    if (!lf_exists(linkFile)) return {};
    const std::filesystem::path target = lf_readApfLink(linkFile);
    // A link whose target is gone counts as no link, so the search goes on to the .xml in the same
    // folder.
    if (target.empty() || !lf_exists(target)) return {};
    return target;
}

// Replaces the first occurrence only; without one the text stays unchanged, which lets callers try
// the next name.
bool lf_replaceFirst(std::string& text, std::string_view name, const std::filesystem::path& replacement) {
    const std::size_t at = text.find(name);
    if (at == std::string::npos) return false;
    text.replace(at, name.size(), replacement.string());
    return true;
}

}  // namespace

std::string lf_publisherFolderName(std::string_view publisher) {
    std::string name(publisher);
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':') c = '_';
    }
    // Only a name that is entirely "." or ".." is changed, to "_" or "__"; dots within a longer
    // name stay.
    if (name == "." || name == "..") name.assign(name.size(), '_');
    return name;
}

std::filesystem::path gf_apfXmlName(std::string_view code) { return std::string(code) + ".xml"; }
std::filesystem::path gf_apfLinkName(std::string_view code) { return std::string(code) + ".txt"; }

std::filesystem::path lf_readApfLink(const std::filesystem::path& linkFile) {
    std::ifstream in(linkFile, std::ios::binary);
    std::list<std::string> lines;
    if (in) core::gf_readLines(in, lines);
    return lines.empty() ? std::filesystem::path() : std::filesystem::path(lines.front());
}

std::filesystem::path gf_findApfPath(std::string_view code) {
    const std::filesystem::path xmlName = gf_apfXmlName(code);
    const std::filesystem::path linkName = gf_apfLinkName(code);
    for (const std::filesystem::path& folder : {g_myThirdpartyFolder, g_mySimaddonFolder}) {
        if (std::filesystem::path target = lf_linkTarget(folder / linkName); !target.empty()) return target;
        if (lf_exists(folder / xmlName)) return folder / xmlName;
    }
    if (lf_exists(g_archiveStockFolder / xmlName)) return g_archiveStockFolder / xmlName;
    return {};
}

bool gf_apfExists(std::string_view code) {
    const std::filesystem::path xmlName = gf_apfXmlName(code);
    const std::filesystem::path linkName = gf_apfLinkName(code);
    return lf_exists(g_myThirdpartyFolder / xmlName) || lf_exists(g_myThirdpartyFolder / linkName) ||
           lf_exists(g_mySimaddonFolder / xmlName) || lf_exists(g_mySimaddonFolder / linkName) ||
           lf_exists(g_archiveStockFolder / xmlName);
}

// An archived "airports/archive/stock/EHAM.xml" gives "airports/learned/stock/EHAM.xml". A
// generated file in my_simaddon maps to the same twin as the archived simaddon file of that ident.
std::filesystem::path lf_learnedApfPath(const std::filesystem::path& parkingFile) {
    std::string text = parkingFile.string();
    if (lf_replaceFirst(text, "archive", g_learnedFolderName)) return text;
    if (lf_replaceFirst(text, "my_simaddon", g_learnedFolderName / core::g_simaddonFolderName)) return text;
    if (text.find("my_thirdparty") != std::string::npos) {
        std::filesystem::path learned = g_learnedFolderName / core::g_thirdpartyFolderName;
        // Files in my_thirdparty lie side by side without publisher folders, so the publisher has
        // to be read from the file itself. An empty one adds no level, and the twin lies directly
        // under learned/thirdparty.
        if (const std::string publisher = lf_publisherFolderName(lf_readApfPublisherField(parkingFile)); !publisher.empty())
            learned /= publisher;
        lf_replaceFirst(text, "my_thirdparty", learned);
        return text;
    }
    return parkingFile;
}

}  // namespace airports
