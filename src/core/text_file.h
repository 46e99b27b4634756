#pragma once
// Reading text files line by line: plain files with TextFileReader, and files whose
// encoding is told by a byte-order mark (UTF-8 with a mark, UTF-16 LE or BE).
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The UTF-8 byte-order mark that editors on Windows put before the first line of a file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Drops the mark from the start of a file's first line; any other text stays as it is. Every
// reader of text files a user may edit passes its first line through here (TextFileReader and
// gf_readLines do), so that "\xEF\xBB\xBFEHAM" reads as "EHAM".
void gf_dropUtf8ByteOrderMark(std::string& firstLine);

class TextFileReader {
public:
    TextFileReader() = default;
    virtual ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // True when the file is open for reading.
    bool open(const std::filesystem::path& path);
    // Appends every line (without its line end; a CR LF end counts as one) to `lines`.
    // The last line counts even without a newline; a UTF-8 mark before the file's first line
    // is dropped.
    void readLines(std::vector<std::string>& lines);

private:
    std::ifstream stream_;
};

enum FileEncoding : int {
    kEncodingNone = 0,        // no byte-order mark: the bytes as they are (UTF-8 expected)
    kEncodingUtf16Le = 1,     // FF FE
    kEncodingUtf16Be = 2,     // FE FF
    kEncodingUtf8Marked = 3,  // EF BB
    kEncodingCannotOpen = 5,
};

// Looks at the first two bytes. A file that cannot be opened is logged
// ("cannot open file {} for character encoding, err: {}") and gives kEncodingCannotOpen.
int lf_detectFileEncoding(const std::filesystem::path& path);

// Appends the file's lines as UTF-8 to `lines`; true when the file was read.
//  - UTF-16 (1, 2): decoded line by line; a carriage return at a line's end is dropped.
//    A line that does not convert puts "conversion from error from utf16 to utf8, code: {}"
//    on the status line and gives false (the lines before it stay).
//  - UTF-8 with a mark (3): the first three bytes of the file's first line are dropped (a
//    whole mark is dropped by TextFileReader already; EF BB and another byte go here).
//  - anything else: the bytes as they are.
bool gf_readTextFileUtf8(int encoding, const std::filesystem::path& path, std::vector<std::string>& lines);

}  // namespace core
