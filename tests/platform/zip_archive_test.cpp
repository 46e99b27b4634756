/*
 * Builds archives in memory, writes them to a temporary folder and reads them back, whole or in
 * chunks. Each archive is written before it is opened, and the reader reports trouble through
 * isOpen(), a false return and an error text. Size limits, a consumer that stops, a file that is
 * no archive and damaged data are each driven to their failure.
 */
#include "platform/zip/zip_archive.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// The fixed seed makes equal sizes give equal bytes, so a second call serves as the expected
// value. Such bytes hardly compress.
std::string lf_noise(std::size_t size) {
    std::string text(size, '\0');
    unsigned seed = 7;
    for (char& c : text) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return text;
}

TEST(ZipArchive, BuiltArchiveReadsBackInOrder) {
    platform::ZipBuilder builder;
    builder.addFolder("archive/");
    builder.addFile("archive/stock/EGLL.xml", "<egll/>");
    // Names are stored and listed unchanged, even those that point outside the folder.
    builder.addFile("../evil.xml", "kept as named");
    builder.addFile("big.bin", lf_noise(700 * 1024));
    testsupport::TempFolder folder;
    builder.writeTo(folder / "a.zip");

    const platform::ZipArchive zip(folder / "a.zip");
    ASSERT_TRUE(zip.isOpen()) << zip.errorText();
    ASSERT_EQ(zip.entryCount(), 4u);
    EXPECT_EQ(zip.entryName(0), "archive/");
    EXPECT_EQ(zip.entryName(1), "archive/stock/EGLL.xml");
    EXPECT_EQ(zip.entryName(2), "../evil.xml");
    std::string text, error;
    EXPECT_TRUE(zip.readEntry(1, text, 100, error)) << error;
    EXPECT_EQ(text, "<egll/>");

    std::vector<std::size_t> chunks;
    std::string joined;
    // 700 KiB with chunks of at most 512 KiB needs at least two calls; returning true asks for the
    // next one.
    EXPECT_TRUE(zip.readEntryChunks(3, 512 * 1024,
                                    [&](const char* data, std::size_t size) {
                                        chunks.push_back(size);
                                        joined.append(data, size);
                                        return true;
                                    },
                                    error));
    EXPECT_EQ(joined, lf_noise(700 * 1024));
    for (std::size_t size : chunks) EXPECT_LE(size, 512u * 1024u);
}

TEST(ZipArchive, LimitsAndFailures) {
    platform::ZipBuilder builder;
    builder.addFile("f.xml", std::string(1000, 'x'));
    testsupport::TempFolder folder;
    builder.writeTo(folder / "a.zip");
    const platform::ZipArchive zip(folder / "a.zip");
    std::string text, error;
    // The limit is inclusive: 1000 bytes fail at 999 and pass at 1000.
    EXPECT_FALSE(zip.readEntry(0, text, 999, error)) << "larger than allowed";
    EXPECT_TRUE(zip.readEntry(0, text, 1000, error));
    // A consumer that returns false makes the read fail.
    EXPECT_FALSE(zip.readEntryChunks(0, 100, [](const char*, std::size_t) { return false; }, error));
    EXPECT_FALSE(zip.readEntry(5, text, 1000, error)) << "no such entry";

    testsupport::writeFile(folder / "bad.zip", "random bytes, no archive");
    const platform::ZipArchive bad(folder / "bad.zip");
    EXPECT_FALSE(bad.isOpen());
    EXPECT_FALSE(bad.errorText().empty());
    EXPECT_EQ(bad.entryCount(), 0u);
    const platform::ZipArchive missing(folder / "missing.zip");
    EXPECT_FALSE(missing.isOpen());
}

TEST(ZipArchive, DamagedDataFailsTheRead) {
    platform::ZipBuilder builder;
    builder.addFile("setup.exe", lf_noise(4000));
    std::string bytes = builder.bytes();
    // The local header takes 30 bytes and the name 9, so these bytes lie in the entry's data. The
    // directory at the end stays intact, and the archive still opens.
    for (std::size_t i = 100; i < 120; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    testsupport::TempFolder folder;
    testsupport::writeFile(folder / "d.zip", bytes);
    const platform::ZipArchive zip(folder / "d.zip");
    ASSERT_TRUE(zip.isOpen());
    std::string text, error;
    EXPECT_FALSE(zip.readEntry(0, text, 1 << 20, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
