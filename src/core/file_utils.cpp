/*
 * Counts files, reads and writes lists of lines, and saves whole files. Both whole-file saves take
 * the same path: the content goes to a temporary file, and only a completely written one is
 * renamed over the target. The list writers truncate and fill the target itself. Failures are
 * reported by return value, except in gf_saveXmlDocument, which logs the outcome instead.
 */
#include "core/file_utils.h"

#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#include "core/log.h"
#include "core/text_file.h"

namespace core {

namespace {

template <typename Lines>
bool lf_writeLines(const Lines& lines, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    if (!out.is_open()) return false;
    for (const std::string& line : lines) {
        out << line << '\n';
        // Hands each line to the system at once, so the lines written so far survive if the
        // process ends midway. A stream that has failed stays failed, so the one test after
        // close() covers every line.
        out.flush();
    }
    out.close();
    // A full disk shows only here; report it instead of claiming the list was written.
    return !out.fail();
}

}  // namespace

std::int32_t gf_directoryHasEntries(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return 0;
    std::int32_t count = 0;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        // At this point ec tells of the last increment, since a successful one clears whatever
        // is_regular_file left there. After an error the count so far is returned.
        if (ec) break;
        if (it->is_regular_file(ec)) ++count;
    }
    return count;
}

bool gf_writeListToFile(const std::list<std::string>& lines, const std::filesystem::path& file) {
    return lf_writeLines(lines, file);
}

bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    return lf_writeLines(lines, file);
}

void gf_readLines(std::istream& in, std::list<std::string>& lines) {
    std::string line;
    // A stream that cannot tell its position gives -1 here, so its first line is kept as it is.
    bool atFileStart = in.tellg() == std::streampos(0);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (atFileStart) gf_dropUtf8ByteOrderMark(line);
        atFileStart = false;
        lines.push_back(std::move(line));
    }
    // The loop ends with the end and fail bits set; without this the caller could not seek or
    // write on the same stream.
    in.clear();
}

namespace {

// The temporary file renamed over the target; removed when the rename fails.
bool lf_replaceByTemporary(const std::filesystem::path& temp, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::filesystem::path lf_temporaryBeside(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    // Extends the full name, so "a.xml" becomes "a.xml.tmp" in the same folder, which keeps the
    // rename within one volume.
    temp += ".tmp";
    return temp;
}

}  // namespace

bool gf_saveXmlDocumentWhole(const pugi::xml_document& document, const std::filesystem::path& file) {
    const std::filesystem::path temp = lf_temporaryBeside(file);
    if (!document.save_file(temp.c_str())) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return lf_replaceByTemporary(temp, file);
}

bool gf_saveFileWhole(std::string_view bytes, const std::filesystem::path& file) {
    const std::filesystem::path temp = lf_temporaryBeside(file);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Covers open, write and close together: if the open failed, the write does nothing and
        // the fail bit is still set.
        if (out.fail()) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    return lf_replaceByTemporary(temp, file);
}

void gf_saveXmlDocument(const pugi::xml_document& document, const std::filesystem::path& file) {
    if (gf_saveXmlDocumentWhole(document, file)) {
        g_logger.logf("\"{}\" saved", file.string());
    } else {
        g_logger.logf("could not save to \"{}\"", file.string());
    }
}

}  // namespace core
