// livery-tree <root> [packages] [cfg files] [liveries] [seed]
// Writes a synthetic package tree for the livery scan benchmark (see livery_tree.h).
#include <cstdlib>
#include <iostream>

#include "livery_tree.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: livery-tree <root> [packages] [cfg files] [liveries] [seed]\n";
        return 2;
    }
    livery_tree::TreeSpec wanted;
    if (argc > 2) wanted.packages = std::atoi(argv[2]);
    if (argc > 3) wanted.cfgFiles = std::atoi(argv[3]);
    if (argc > 4) wanted.liveries = std::atoi(argv[4]);
    if (argc > 5) wanted.seed = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
    try {
        const livery_tree::TreeSummary summary = livery_tree::writeTree(argv[1], wanted);
        std::cout << summary.cfgFiles << " aircraft.cfg files, " << summary.sections << " liveries, "
                  << summary.cfgBytes << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
