/*
 * Reads the options, runs the CribTableMaker simulation once and writes its two texts as files
 * into the chosen folder. All arguments are checked before the simulation starts, and both texts
 * are ready before the first file is opened.
 */
#include "CribTableMaker.h"
#include "util/UtilityFuncsCPP.h"
#include "util/Version.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a bad argument.
void usage(std::FILE* out)
{
    std::fprintf(out,
        "usage: crib-table [--deals N] [--rounds N] [--seed N] [--threads N] --out DIR\n"
        "       crib-table --help | --version\n"
        "Simulates discards between two expert players and writes the expert's data files into DIR:\n"
        "CribValues.inc (expected crib points by thrown pair, as dealer and as non-dealer) and\n"
        "ShowOdds.inc (how often hands and cribs reach each number of points).\n"
        "  --deals N    deals per round (default 1000000)\n"
        "  --rounds N   rounds, each throwing with the previous round's table (default 3)\n"
        "  --seed N     seed of the simulation (default 1)\n"
        "  --threads N  threads (default 4); the figures depend on it, so keep it to remake a table\n"
        "Exits with status 2 on a bad argument, 1 when a file cannot be written.\n");
}

bool writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line feeds as they are on every platform, and an older file is
    // replaced. The folder must exist already, since ofstream does not create one; a failed open
    // shows in the stream's state, which is returned.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

}

int main(int argc, char** argv)
{
    CribTableOptions options;
    std::string out;
    // Moves by two, as each option is followed by its value. --help and --version are therefore
    // seen only where an option name is due, not in the place of a value.
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("crib-table %s\n", kCribVersion);
            return 0;
        }
        long long value = 0;
        // The last word has no value after it; testing that here makes argv[i + 1] valid in the
        // chain below.
        if (i + 1 >= argc) {
            usage(stderr);
            return 2;
        }
        // A number that is refused makes its whole condition false, so it drops through to the
        // final else and is answered with the usage, like an unknown option.
        if (arg == "--deals" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, value)) {
            options.deals = static_cast<long>(value);
        } else if (arg == "--rounds" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, value) && value <= 20) {
            options.rounds = static_cast<int>(value);
        } else if (arg == "--seed" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 0, value)) {
            options.seed = static_cast<std::uint64_t>(value);
        } else if (arg == "--threads" && UtilityFuncsCPP::readWholeNumber(argv[i + 1], 1, value) && value <= 256) {
            options.threads = static_cast<int>(value);
        } else if (arg == "--out") {
            out = argv[i + 1];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // --out has no default. Finding it missing here spares the user a long simulation with nowhere
    // to put the result.
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    CribTableMaker maker(options);
    maker.run();
    // The files are written one after the other, and a failure stops at once; if the second fails,
    // the first stays in the folder already renewed.
    for (const auto& [name, text] : {std::pair{"CribValues.inc", maker.cribValuesText()},
                                     std::pair{"ShowOdds.inc", maker.showOddsText()}}) {
        const std::string path = out + "/" + name;
        if (!writeFile(path, text)) {
            std::fprintf(stderr, "crib-table: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
