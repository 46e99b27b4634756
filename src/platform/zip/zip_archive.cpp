/*
 * Wraps libzip in two directions: ZipArchive streams entries out of a file, and ZipBuilder
 * collects entries in a list and turns them into an archive only when bytes() is called. Reading a
 * whole entry goes through the chunked reader with a sink that enforces the size limit, and
 * writing to disk goes through bytes(). The small deleters release libzip handles on early returns
 * and exceptions, so the order in which ownership passes to libzip matters.
 */
#include "platform/zip/zip_archive.h"

#include <fstream>
#include <stdexcept>

#include <zip.h>

#include "platform/os/files.h"

namespace platform {

namespace {

struct EntryFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryFileCloser>;

// Drops one reference; the source itself goes away with the last one.
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

// Throws away unwritten changes, which is what an archive abandoned by an exception needs.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using WritableArchive = std::unique_ptr<zip_t, ArchiveDiscarder>;

std::string lf_openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied before zip_error_fini, which may free the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& file) {
    int code = 0;
    archive_ = zip_open(gf_pathUtf8(file).c_str(), ZIP_RDONLY, &code);  // libzip takes UTF-8 names
    if (archive_ == nullptr) error_ = lf_openErrorText(code);
}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);  // read-only: nothing to write back
}

std::size_t ZipArchive::entryCount() const {
    if (archive_ == nullptr) return 0;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string ZipArchive::entryName(std::size_t index) const {
    if (archive_ == nullptr) return {};
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    return name != nullptr ? std::string(name) : std::string();
}

bool ZipArchive::readEntryChunks(std::size_t index, std::size_t chunkBytes, const ChunkSink& sink,
                                 std::string& error) const {
    // A chunk size of zero is refused too: zip_fread would return 0 at once, which the loop below
    // takes for the end of the entry.
    if (archive_ == nullptr || chunkBytes == 0) {
        error = "archive not open";
        return false;
    }
    EntryFile entry{zip_fopen_index(archive_, index, 0)};
    if (!entry) {
        error = zip_error_strerror(zip_get_error(archive_));
        return false;
    }
    std::vector<char> buffer(chunkBytes);
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0) {
            error = zip_error_strerror(zip_file_get_error(entry.get()));
            return false;
        }
        if (got == 0) return true;  // libzip checks the size and the CRC at the end
        if (!sink(buffer.data(), static_cast<std::size_t>(got))) {
            error = "write failed";
            return false;
        }
    }
}

bool ZipArchive::readEntry(std::size_t index, std::string& out, std::size_t maxBytes, std::string& error) const {
    out.clear();
    return readEntryChunks(
        index, 64 * 1024,
        [&](const char* data, std::size_t size) {
            // Checked before appending, so out never grows past maxBytes. With a limit of 100000,
            // a first piece of 65536 fits; a second of 34465 would make 100001 and ends the read,
            // leaving the first piece in out and "write failed" in error.
            if (out.size() + size > maxBytes) return false;
            out.append(data, size);
            return true;
        },
        error);
}

ZipBuilder::ZipBuilder() = default;
ZipBuilder::~ZipBuilder() = default;

void ZipBuilder::addFile(std::string name, std::string content) {
    entries_.push_back({std::move(name), std::move(content), false});
}

void ZipBuilder::addFolder(std::string name) { entries_.push_back({std::move(name), {}, true}); }

std::string ZipBuilder::bytes() const {
    zip_error_t error;
    zip_error_init(&error);
    Source memory{zip_source_buffer_create(nullptr, 0, 0, &error)};
    if (!memory) throw std::runtime_error("zip: cannot make a memory source");
    // Two references exist from here on: one passes to the archive when it opens and is dropped by
    // its close or discard, the other stays with `memory`.
    zip_source_keep(memory.get());  // the archive's close must not free what we read back
    WritableArchive archive{zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error)};
    if (!archive) {
        zip_source_free(memory.get());  // drops the extra reference taken above
        throw std::runtime_error("zip: cannot open a memory archive");
    }
    for (const Entry& entry : entries_) {
        if (entry.folder) {
            if (zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                throw std::runtime_error("zip: cannot add folder " + entry.name);
            continue;
        }
        // The final 0 means libzip neither copies nor frees the content. It reads it during
        // zip_close, so entries_ must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive.get(), entry.content.data(), entry.content.size(), 0);
        if (data == nullptr) throw std::runtime_error("zip: cannot add " + entry.name);
        // The archive takes over the data source only on success; after a failure it is still ours
        // to free.
        if (zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            throw std::runtime_error("zip: cannot add " + entry.name);
        }
    }
    // A failed close leaves the archive open, and its deleter then discards it. After a successful
    // one the handle is gone, so it must be released before the deleter can run.
    if (zip_close(archive.get()) < 0) throw std::runtime_error("zip: cannot finish the archive");
    archive.release();  // closed

    std::string result;
    if (zip_source_open(memory.get()) < 0) throw std::runtime_error("zip: cannot read the archive back");
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_source_read(memory.get(), buffer, sizeof buffer);
        if (got < 0) {
            zip_source_close(memory.get());
            throw std::runtime_error("zip: cannot read the archive back");
        }
        if (got == 0) break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    zip_source_close(memory.get());
    return result;
}

void ZipBuilder::writeTo(const std::filesystem::path& file) const {
    const std::string data = bytes();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing before the check flushes the buffer, so a late write error is seen as well as a
    // failed open.
    out.close();
    if (!out) throw std::runtime_error("zip: cannot write " + file.string());
}

}  // namespace platform
