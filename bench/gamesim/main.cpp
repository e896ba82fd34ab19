#include "GameSimulator.h"
#include "util/Version.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage(std::FILE* out)
{
    std::fprintf(out,
        "usage: gamesim [--games N] [--rooms N] [--seed N]\n"
        "       gamesim --help | --version\n"
        "Plays whole games between two computer players in many rooms on a virtual clock, checks\n"
        "every rule of the game after each room check, and prints games per second and deals per game.\n"
        "  --games N  games to finish (default 1000)\n"
        "  --rooms N  rooms playing at once (default 50)\n"
        "  --seed N   seed of the random source (default 1)\n"
        "Exits with status 1 on any broken rule, 2 on a bad argument.\n");
}

bool readNumber(const char* text, long long minimum, long long& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < minimum) {
        return false;
    }
    out = value;
    return true;
}

}

int main(int argc, char** argv)
{
    SimOptions options;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("gamesim %s\n", kCribVersion);
            return 0;
        }
        long long value = 0;
        if (i + 1 >= argc) {
            usage(stderr);
            return 2;
        }
        if (arg == "--games" && readNumber(argv[i + 1], 1, value) && value <= 100'000'000) {
            options.games = static_cast<int>(value);
        } else if (arg == "--rooms" && readNumber(argv[i + 1], 1, value) && value <= 100'000) {
            options.rooms = static_cast<int>(value);
        } else if (arg == "--seed" && readNumber(argv[i + 1], 0, value)) {
            options.seed = static_cast<std::uint64_t>(value);
        } else {
            usage(stderr);
            return 2;
        }
    }

    const auto begin = std::chrono::steady_clock::now();
    const SimResult result = GameSimulator::run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    std::printf("games finished:        %d\n", result.games);
    std::printf("rooms:                 %d\n", options.rooms);
    std::printf("seed:                  %llu\n", static_cast<unsigned long long>(options.seed));
    std::printf("room checks:           %ld\n", result.roomChecks);
    std::printf("virtual seconds:       %ld\n", result.virtualSeconds);
    std::printf("wall seconds:          %.3f\n", seconds);
    std::printf("games per second:      %.1f\n", seconds > 0 ? result.games / seconds : 0.0);
    std::printf("deals per game:        %.2f\n", result.games > 0 ? double(result.deals) / result.games : 0.0);
    std::printf("broken rules:          %zu\n", result.violations.size());
    for (const std::string& v : result.violations) {
        std::printf("  %s\n", v.c_str());
    }
    return result.violations.empty() ? 0 : 1;
}
