// What keeping a deal costs the frame it ends in: the app writes each deal on the UI thread, so
// the write must stay far below one frame (16.7 ms at 60 frames a second). Writes deals of whole
// games into a fresh database in the given folder (default: the system's temporary folder) and
// prints the time of each write, and of reading everything back as the statistics screen does.
#include "app/AppRecords.h"
#include "app/RecordFixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double micros(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: bench_app_records [FOLDER]\n"
                    "Writes 500 games of 9 deals into a fresh file in FOLDER (default: the temporary\n"
                    "folder), removed at the end, and prints what one deal's write costs, and reading it\n"
                    "all back.\n");
        return 0;
    }
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::filesystem::path path = folder / ("bench-" + std::to_string(::getpid()) + "-records.sqlite");
    constexpr int kGames = 500;
    constexpr int kDeals = 9;
    std::vector<double> writes;
    double gameWrites = 0.0;
    {
        AppRecords records(path.string());
        if (!records.isOpen()) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        for (int g = 0; g < kGames; ++g) {
            auto begin = std::chrono::steady_clock::now();
            const std::optional<long long> id = records.startGame(computerGame(121, 100, 1700000000 + g));
            gameWrites += micros(std::chrono::steady_clock::now() - begin);
            for (int d = 1; d <= kDeals && id; ++d) {
                DealRecord deal = twentyNineDeal();
                deal.dealNumber = d;
                begin = std::chrono::steady_clock::now();
                records.saveDeal(*id, deal);
                writes.push_back(micros(std::chrono::steady_clock::now() - begin));
            }
        }
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<AppGame> all = records.allGamesWithDeals();
        const double read = micros(std::chrono::steady_clock::now() - begin);
        std::sort(writes.begin(), writes.end());
        double sum = 0.0;
        for (double w : writes) {
            sum += w;
        }
        std::printf("deals written:            %zu (%d games)\n", writes.size(), kGames);
        std::printf("deal write mean:          %.1f us\n", sum / static_cast<double>(writes.size()));
        std::printf("deal write median:        %.1f us\n", writes[writes.size() / 2]);
        std::printf("deal write p99:           %.1f us\n", writes[writes.size() * 99 / 100]);
        std::printf("deal write max:           %.1f us\n", writes.back());
        std::printf("game start mean:          %.1f us\n", gameWrites / kGames);
        std::printf("read all (%zu games):     %.1f ms\n", all.size(), read / 1000.0);
    }
    std::error_code ignored;
    for (const char* end : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + end, ignored);
    }
    return 0;
}
