#pragma once
// The program's fixed folder and file names. Relative paths resolve against the
// working folder (the one that holds "docs"); the per-user data folder is absolute.
// The constants are inline so that they are built before any global of a file that
// includes this header.
#include <filesystem>
#include <string_view>

namespace core {


inline const std::filesystem::path g_inputFolder = "input";
inline const std::filesystem::path g_aigRegcodesFileName = "AIG-regcodes.xml";
inline const std::filesystem::path g_aigRegcodesPath = g_inputFolder / "regcodesAIG" / g_aigRegcodesFileName;
inline const std::filesystem::path g_myRegcodesFolder = g_inputFolder / "my_regcodes";
inline const std::filesystem::path g_docsFolder = "docs";
inline const std::filesystem::path g_outputFolder = "output";
inline const std::filesystem::path g_outputInfoFolder = g_outputFolder / "info";
inline const std::filesystem::path g_outputErrorsFolder = g_outputFolder / "errors";
inline const std::filesystem::path g_liveriesScannedPath = g_outputFolder / "LiveriesScanned.xml";

inline const std::filesystem::path g_airportsFolder = "airports";
inline const std::filesystem::path g_archiveAirportsFolder = g_airportsFolder / "archive";
inline const std::filesystem::path g_learnedAirportsFolder = g_airportsFolder / "learned";
// Sub-folders of the archive and of the learned data, by origin of the parking data.
inline const std::filesystem::path g_stockFolderName = "stock";
inline const std::filesystem::path g_simaddonFolderName = "simaddon";
inline const std::filesystem::path g_thirdpartyFolderName = "thirdparty";
inline const std::filesystem::path g_mySimaddonFolder = g_airportsFolder / "my_simaddon";
inline const std::filesystem::path g_myThirdpartyFolder = g_airportsFolder / "my_thirdparty";
inline const std::filesystem::path g_myParkAirportsPath = g_airportsFolder / "my_park_airports.txt";

inline const std::filesystem::path g_toBeLearnedOfflineFolder = "TO_BE_LEARNED_OFFLINE";
inline const std::filesystem::path g_fsBaseFolder = "fs-base";
inline const std::filesystem::path g_genericAirportsFolderName = "fs-base-genericairports";
inline const std::filesystem::path g_communityFolderName = "Community";
inline const std::filesystem::path g_callsignObjectIdFileName = "Callsign2ObjectId.txt";
inline const std::filesystem::path g_airportsMsfsFileName = "airports_msfs.xml";
inline const std::filesystem::path g_airportsMsfsNamesFileName = "airports_msfs_names.xml";

// Every folder of the working tree, in creation order (parents first).
inline const std::filesystem::path g_workingFolders[] = {
    g_inputFolder,
    g_inputFolder / "regcodesAIG",
    g_myRegcodesFolder,
    g_outputFolder,
    g_outputInfoFolder,
    g_outputErrorsFolder,
    g_airportsFolder,
    g_archiveAirportsFolder,
    g_archiveAirportsFolder / g_stockFolderName,
    g_archiveAirportsFolder / g_simaddonFolderName,
    g_archiveAirportsFolder / g_thirdpartyFolderName,
    g_learnedAirportsFolder,
    g_learnedAirportsFolder / g_stockFolderName,
    g_learnedAirportsFolder / g_simaddonFolderName,
    g_learnedAirportsFolder / g_thirdpartyFolderName,
    g_mySimaddonFolder,
    g_myThirdpartyFolder,
    g_toBeLearnedOfflineFolder,
};

// Creates every folder of g_workingFolders under base (the working folder when empty).
// Throws std::filesystem::filesystem_error when one cannot be made.
void gf_createWorkingFolders(const std::filesystem::path& base = {});

// The per-user data folder: roaming application data / "Vurn". Empty until
// gf_initDataFolder; read-only once threads run. parameters.xml lives in it
// (gf_parametersXmlPath, core/parameters_xml.h).
extern std::filesystem::path g_dataFolder;

// Sets g_dataFolder (and the parameters.xml path) from the user's roaming folder, or from
// the given one. Without a roaming folder the data folder is the relative "Vurn".
void gf_initDataFolder();
void gf_initDataFolder(const std::filesystem::path& roamingFolder);

// The characters that trimming removes: blank, tab, line feed, carriage return.
inline constexpr std::string_view g_trimChars = " \t\n\r";

}  // namespace core
