#include "updates/archive_entry_rules.h"

#include <string>
#include <vector>

#include "core/paths.h"

namespace updates {

namespace {

std::vector<std::string_view> lf_pieces(std::string_view name) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        pieces.push_back(name.substr(start, slash - start));
        if (slash == std::string_view::npos) return pieces;
        start = slash + 1;
    }
}

// Pieces that name no folder of their own, or that another system would read as a root or drive.
bool lf_unsafePiece(std::string_view piece) {
    return piece.empty() || piece == "." || piece == ".." || piece.find(':') != std::string_view::npos ||
           piece.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> gf_archiveEntryTarget(std::string_view name) {
    std::string normalised(name);
    for (char& c : normalised)
        if (c == '\\') c = '/';
    const std::vector<std::string_view> pieces = lf_pieces(normalised);
    // At least archive/<file>; the first piece must be the archive folder itself.
    if (pieces.size() < 2 || std::filesystem::path(pieces.front()) != core::g_archiveAirportsFolder.filename())
        return std::nullopt;
    std::filesystem::path target;
    for (const std::string_view piece : pieces) {
        if (lf_unsafePiece(piece)) return std::nullopt;
        target /= std::filesystem::path(std::string(piece));
    }
    return target;
}

ArchiveEntryKind gf_archiveEntryKind(std::string_view name) {
    if (!name.empty() && name.back() == '/') return ArchiveEntryKind::Folder;
    if (!name.ends_with(".xml")) return ArchiveEntryKind::NotParking;
    return gf_archiveEntryTarget(name) ? ArchiveEntryKind::ParkingFile : ArchiveEntryKind::Unsafe;
}

}  // namespace updates
