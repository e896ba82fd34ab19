/*
 * Values a four-card keep as a linear sum: features counts the pairs of ranks, and value
 * multiplies those counts by the seat's weights and adds them up. pairIndex decides which weight
 * belongs to which pair, so the order of the shipped numbers depends on it.
 */
#include "model/PegValueTable.h"

#include "model/RfbCardClass.h"

#include <algorithm>

namespace {

const double kShipped[2][PegValueTable::FEATURES] = {
#include "model/PegValues.inc"
};

}

int PegValueTable::pairIndex(int rankA, int rankB)
{
    // Ranks 5 and 10 give low 4 and high 9: row 4 starts at 52 - 6 = 46, so the pair lands at 46 +
    // 5 = 51.
    const int low = std::min(rankA, rankB) - 1;
    const int high = std::max(rankA, rankB) - 1;
    // Rows of the upper triangle, row `low` starting after 13 + 12 + ... entries.
    return low * 13 - low * (low - 1) / 2 + (high - low);
}

PegValueTable::Features PegValueTable::features(const std::array<int, 4>& kept)
{
    Features f{};
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size(); ++j)
            f[static_cast<std::size_t>(pairIndex(rank13(kept[i]), rank13(kept[j])))] += 1;
    return f;
}

double PegValueTable::value(const std::array<int, 4>& kept, bool dealer) const
{
    const Features f = features(kept);
    const Features& w = m_weights[dealer ? 1 : 0];
    double sum = 0;
    for (int i = 0; i < FEATURES; ++i)
        sum += f[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)];
    return sum;
}

void PegValueTable::set(bool dealer, const Features& weights) { m_weights[dealer ? 1 : 0] = weights; }

const PegValueTable& PegValueTable::shipped()
{
    // Built once, on first use; row 0 of the numbers is the non-dealer's, row 1 the dealer's.
    static const PegValueTable table = [] {
        PegValueTable t;
        for (int d = 0; d < 2; ++d) {
            Features w{};
            for (int i = 0; i < FEATURES; ++i)
                w[static_cast<std::size_t>(i)] = kShipped[d][i];
            t.set(d == 1, w);
        }
        return t;
    }();
    return table;
}
