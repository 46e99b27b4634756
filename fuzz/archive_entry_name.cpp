// Bytes in as the name of an entry of the parking archive: no crash, and a name that is
// accepted always stays below the archive folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "updates/archive_entry_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name = fuzzsupport::asText(data, size);
    const updates::ArchiveEntryKind kind = updates::gf_archiveEntryKind(name);
    if (const auto target = updates::gf_archiveEntryTarget(name)) {
        if (target->is_absolute() || target->has_root_name() || target->has_root_directory()) std::abort();
        for (const auto& piece : *target)
            if (piece == ".." || piece == ".") std::abort();
        if (*target->begin() != "archive") std::abort();
    } else if (kind == updates::ArchiveEntryKind::ParkingFile) {
        std::abort();
    }
    return 0;
}
