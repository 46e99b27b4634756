#pragma once
// Our thin layer over libzip: reading the entries of a ZIP archive on disk, and building
// one in memory (for the download stand-in and the tests). Every libzip object is owned
// by one of these classes and released in its destructor.
//
//   platform::ZipArchive zip(path);
//   if (!zip.isOpen()) ... zip.errorText()
//   for (std::size_t i = 0; i < zip.entryCount(); ++i) zip.readEntry(i, text, kLimit);
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace platform {

class ZipArchive {
public:
    // Opens read-only, without the consistency check. isOpen() tells whether it worked.
    explicit ZipArchive(const std::filesystem::path& file);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    // libzip's text of why the open failed; empty when open.
    const std::string& errorText() const { return error_; }

    std::size_t entryCount() const;
    // The entry's name as stored ("archive/stock/EGLL.xml", "folder/"); empty when unreadable.
    std::string entryName(std::size_t index) const;

    // Hands the entry's content to `sink` in pieces of at most chunkBytes. False when the
    // entry cannot be read to its end (damaged data, wrong size) or the sink returns false;
    // `error` then says why.
    using ChunkSink = std::function<bool(const char* data, std::size_t size)>;
    bool readEntryChunks(std::size_t index, std::size_t chunkBytes, const ChunkSink& sink, std::string& error) const;
    // The whole content into `out`. False as above, or when it would exceed maxBytes.
    bool readEntry(std::size_t index, std::string& out, std::size_t maxBytes, std::string& error) const;

private:
    ::zip* archive_ = nullptr;
    std::string error_;
};

// Builds a ZIP archive in memory, entry by entry, in the order added.
class ZipBuilder {
public:
    ZipBuilder();
    ~ZipBuilder();
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // A file entry with exactly this name (no check of the name: tests add hostile ones).
    void addFile(std::string name, std::string content);
    // A folder entry; the name ends in "/".
    void addFolder(std::string name);

    // The archive's bytes. Throws std::runtime_error when libzip fails.
    std::string bytes() const;
    // Writes the archive to a file. Throws std::runtime_error when that fails.
    void writeTo(const std::filesystem::path& file) const;

private:
    struct Entry {
        std::string name;
        std::string content;
        bool folder = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
