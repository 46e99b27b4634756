// dbase-generator SOURCE OUT: writes the stored (scrambled) dbase.xml from a readable source
// file with the same structure and plain codes. The output is the same for the same source.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "catalogue/dbase_scrambler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s dbase.source.xml dbase.xml\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::mt19937 engine(20250105);  // fixed: the same source gives the same file
        const std::string stored = catalogue::gf_scrambleDbaseSourceText(source, engine);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << stored;
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dbase-generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
