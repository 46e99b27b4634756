/*
 * Reads text files into line vectors and lists the .txt files of one folder. Both functions report
 * trouble with opening through their result: readLines returns false, txtFilesIn an empty list.
 */
#include "catalogue/detail/catalogue_files.h"

#include <algorithm>
#include <fstream>
#include <list>

#include "core/file_utils.h"

namespace catalogue::detail {

bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
    // A failed open returns before lines is touched; on success its former content is replaced.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::list<std::string> read;
    core::gf_readLines(in, read);
    lines.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

std::vector<std::filesystem::path> txtFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string extension = entry.path().extension().string();
        // The unsigned char parameter matters: toupper is undefined for negative char values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (extension == ".TXT") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // a defined order instead of the file system's
    return files;
}

}  // namespace catalogue::detail
