/*
 * Runs a crib simulation from command-line settings and writes its two result tables as text files
 * into a chosen folder. Settings start from the option defaults, pass through the parser and go
 * back into the options before the simulator is built. The simulation has to run before its texts
 * are fetched, and the first failed write ends the program with status 1.
 */
#include "CribTableMaker.h"
#include "util/ProgramOptions.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // A failed open leaves the stream in a failed state, so a missing folder is reported here too.
    return static_cast<bool>(f);
}

}

int main(int argc, char** argv)
{
    CribTableOptions options;
    std::string out;
    // Wide copies for the parser to fill, narrowed back into the options after parsing.
    long long deals = options.deals;
    long long rounds = options.rounds;
    long long seed = static_cast<long long>(options.seed);
    long long threads = options.threads;
    ProgramOptions parser("crib-table", "[--deals N] [--rounds N] [--seed N] [--threads N] --out DIR",
                          "Simulates discards between two expert players and writes the expert's data files into DIR:\n"
                          "CribValues.inc (expected crib points by thrown pair, as dealer and as non-dealer) and\n"
                          "ShowOdds.inc (how often hands and cribs reach each number of points).");
    parser.number("--deals", "N", "deals per round (default 1000000)", 1, LLONG_MAX, deals);
    parser.number("--rounds", "N", "rounds, each throwing with the previous round's table (1 to 20, default 3)", 1, 20,
                  rounds);
    parser.number("--seed", "N", "seed of the simulation (default 1)", 0, LLONG_MAX, seed);
    parser.number("--threads", "N",
                  "threads (1 to 256, default 4); the figures depend on it, so keep it to remake a table", 1, 256,
                  threads);
    parser.text("--out", "DIR", "the folder the two files are written to", out);
    parser.epilogue("Exits with status 2 on a bad argument, 1 when a file cannot be written.");
    // Tests whether a status is present, not its value, so a status of 0 also ends the program.
    if (const std::optional<int> status = parser.parse(argc, argv)) {
        return *status;
    }
    if (out.empty()) {
        return parser.fail("--out DIR is required");
    }
    options.deals = static_cast<long>(deals);
    // The upper bounds passed to the parser, 20 rounds and 256 threads, fit an int.
    options.rounds = static_cast<int>(rounds);
    options.seed = static_cast<std::uint64_t>(seed);
    options.threads = static_cast<int>(threads);
    CribTableMaker maker(options);
    maker.run();
    // Both texts are built before the first file is opened.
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
