// The user's service key: RealTraffic.lic, {"License":"XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"},
// in the user's roaming folder under "InsideSystems" (the service's own application keeps
// it there) or in the working folder.
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/log.h"
#include "core/text_file.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "platform/os/known_folders.h"

namespace feed {

namespace {

constexpr std::string_view kKeyFolderName = "InsideSystems";
constexpr std::string_view kKeyFileName = "RealTraffic.lic";
constexpr std::string_view kKeyTemplateText = "fill in your license here";

bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (error) throw std::filesystem::filesystem_error("exists", path, error);
    return exists;
}

// The key of a parsed key file; throws for anything but a text that could be a key.
std::string keyOf(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw std::runtime_error("the file is empty");
    nlohmann::json key;
    try {
        key = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own text quotes what it read last: of a key file cut short, the key.
        throw std::runtime_error(fmt::format("parse error at byte {}: the file is no JSON object", e.byte));
    }
    const auto license = key.find("License");
    if (license == key.end() || license->is_null()) throw std::runtime_error("no \"License\" member");
    const std::string value = license->get<std::string>();  // a type error for a non-text
    if (value.empty()) throw std::runtime_error("the license is empty");
    if (value == kKeyTemplateText) throw std::runtime_error("the license is not filled in yet");
    return value;
}

// The key as the log may show it: only its last four characters stay readable.
std::string maskedKey(const std::string& key) {
    std::string masked = key;
    for (std::size_t i = 0; i + 4 < masked.size(); ++i)
        if (std::isalnum(static_cast<unsigned char>(masked[i]))) masked[i] = '*';
    return masked;
}

}  // namespace

std::string lf_readRtKeyFile(const std::filesystem::path& path) {
    core::TextFileReader reader;
    if (!reader.open(path)) return {};
    try {
        // The whole file: a key file written over several lines is as good as one on one line.
        std::vector<std::string> lines;
        reader.readLines(lines);
        std::string text;
        for (const auto& line : lines) text += line + '\n';
        return keyOf(text);
    } catch (const std::exception& e) {
        throw nwk::UserErrorException(901, fmt::format("no license found in {} {}, problem:", path.string(), e.what()));
    }
}

std::string lf_locateRtKey(const std::filesystem::path& userCopy, const std::filesystem::path& localFile) {
    const bool userCopyExists = fileExists(userCopy);
    if (userCopyExists && fileExists(localFile)) {
        // The local file may still be the template: then the user's copy simply counts.
        std::string userKey, localKey;
        try {
            userKey = lf_readRtKeyFile(userCopy);
            localKey = lf_readRtKeyFile(localFile);
        } catch (const nwk::UserErrorException&) {
            userKey.clear();
        }
        if (!userKey.empty() && !localKey.empty() && userKey != localKey) {
            // The keys are masked: a key never reaches the log whole.
            core::g_logger.log(fmt::format("\n{}Two different RT licenses found:", core::g_errorPrefix));
            core::g_logger.log(fmt::format("\"{}\" with \"{}\"", userCopy.string(), maskedKey(userKey)));
            core::g_logger.log(fmt::format("\"{}\" with \"{}\"", localFile.string(), maskedKey(localKey)));
            core::g_logger.log(
                "Delete the one that is outdated, probably from the RT app you are no longer using and updating?\n");
            throw nwk::UserErrorException(
                900, "You have two different RT licenses? One from the RealTraffic app and one here, see the Log.txt.");
        }
    }
    const std::filesystem::path& keyFile = userCopyExists ? userCopy : localFile;
    std::string key = lf_readRtKeyFile(keyFile);
    if (key.empty()) {
        throw nwk::UserErrorException(901, fmt::format("no license found in {} the file cannot be read, problem:",
                                                       keyFile.string()));
    }
    core::g_logger.logf("Your RealTraffic license was taken from \"{}\"", keyFile.string());
    return key;
}

namespace {

struct KeyFiles {
    std::filesystem::path userCopy;  // the working folder's file when there is no roaming folder
    std::filesystem::path localFile;
};

KeyFiles keyFiles() {
    const std::filesystem::path roaming = platform::gf_knownFolderPath(platform::kCsidlAppData);
    const std::filesystem::path localFile = std::filesystem::current_path() / kKeyFileName;
    return {roaming.empty() ? localFile : roaming / kKeyFolderName / kKeyFileName, localFile};
}

}  // namespace

void gf_locateRtKey() {
    g_rtKey.clear();
    const KeyFiles files = keyFiles();
    g_rtKey = lf_locateRtKey(files.userCopy, files.localFile);
}

std::filesystem::path gf_rtKeyFilePath() {
    try {
        const KeyFiles files = keyFiles();
        return fileExists(files.userCopy) ? files.userCopy : files.localFile;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace feed
