#pragma once

#include "model/CribValueTable.h"
#include "model/ShowOdds.h"

#include <cstdint>
#include <string>

struct CribTableOptions {
    long deals = 1'000'000;
    int rounds = 3;
    std::uint64_t seed = 1;
    int threads = 4;
};

// Makes the expert's crib table and show odds by simulation. Each round deals many pairs of six-card
// hands; both seats throw as the expert does with the previous round's table (the first round with
// none), and every one of a seat's 15 possible pairs is counted into the crib with the other seat's
// actual throw, over each of the 40 start cards left. The last round also counts how often hands
// and cribs reach each number of points.
class CribTableMaker {
public:
    explicit CribTableMaker(const CribTableOptions& options) : m_options(options) {}

    void run();
    const CribValueTable& table() const { return m_table; }
    const ShowOdds& odds() const { return m_odds; }

    // The two data files as C++ initialisers, with a note of how they were made.
    std::string cribValuesText() const;
    std::string showOddsText() const;

private:
    void round(bool countOdds);

    CribTableOptions m_options;
    CribValueTable m_table;
    ShowOdds m_odds;
};
