/*
 * Stores and looks up average crib points in one flat array, reached through a single index
 * function so that set and get agree on the slot. The shipped table is filled from the included
 * rows on first use and shared afterwards.
 */
#include "model/CribValueTable.h"

#include "model/RfbCardClass.h"

#include <utility>

namespace {

struct Entry {
    int low;
    int high;
    int suited;
    double dealer;
    double pone;
};

constexpr Entry kShipped[] = {
#include "model/CribValues.inc"
};

}

int CribValueTable::index(int rankA, int rankB, bool suited, bool dealer)
{
    if (rankA > rankB)
        std::swap(rankA, rankB);
    const bool s = suited && rankA != rankB;
    // A suited five and jack thrown by the dealer give ((13 + 4) * 13 + 10) * 2 + 1 = 463. A rank
    // outside 1 to 13 would land on another pair's slot or outside the array.
    return (((dealer ? 1 : 0) * 13 + (rankA - 1)) * 13 + (rankB - 1)) * 2 + (s ? 1 : 0);
}

double CribValueTable::value(int cardA, int cardB, bool dealer) const
{
    const bool suited = (cardA - 1) / 13 == (cardB - 1) / 13;
    return get(rank13(cardA), rank13(cardB), suited, dealer);
}

void CribValueTable::set(int rankA, int rankB, bool suited, bool dealer, double points)
{
    m_points[static_cast<std::size_t>(index(rankA, rankB, suited, dealer))] = points;
}

double CribValueTable::get(int rankA, int rankB, bool suited, bool dealer) const
{
    return m_points[static_cast<std::size_t>(index(rankA, rankB, suited, dealer))];
}

const CribValueTable& CribValueTable::shipped()
{
    static const CribValueTable table = [] {
        CribValueTable t;
        for (const Entry& e : kShipped) {
            t.set(e.low, e.high, e.suited != 0, true, e.dealer);
            t.set(e.low, e.high, e.suited != 0, false, e.pone);
        }
        return t;
    }();
    return table;
}
