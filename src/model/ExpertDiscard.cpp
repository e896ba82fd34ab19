#include "model/ExpertDiscard.h"

#include "model/ShowScore.h"

#include <algorithm>

namespace {

constexpr int kGoal = 121;
// Points a seat can hope to peg before its show, taken off what its hand must make.
constexpr int kPeggingHope = 2;

bool among(int id, const std::array<int, 4>& kept, const std::array<int, 2>& thrown)
{
    return std::find(kept.begin(), kept.end(), id) != kept.end() ||
           std::find(thrown.begin(), thrown.end(), id) != thrown.end();
}

// The chance that the keep makes at least `need` with the start card, as the non-dealer counting
// first; the dealer's crib counts after its hand, so its figure adds the crib's average.
double chanceOfReaching(const DiscardChoice& c, int need, double cribMean)
{
    int reached = 0;
    int starters = 0;
    for (int s = 1; s <= 52; ++s) {
        if (among(s, c.kept, c.thrown))
            continue;
        ++starters;
        reached += ShowScore::hand(c.kept.data(), s) + cribMean >= need ? 1 : 0;
    }
    return static_cast<double>(reached) / starters;
}

}

std::vector<DiscardChoice> ExpertDiscard::ways(const std::array<int, 6>& cards)
{
    std::vector<DiscardChoice> out;
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            DiscardChoice c;
            c.thrown = {cards[static_cast<std::size_t>(a)], cards[static_cast<std::size_t>(b)]};
            int k = 0;
            for (int i = 0; i < 6; ++i)
                if (i != a && i != b)
                    c.kept[static_cast<std::size_t>(k++)] = cards[static_cast<std::size_t>(i)];
            out.push_back(c);
        }
    }
    return out;
}

double ExpertDiscard::expectedHand(const std::array<int, 4>& kept, const std::array<int, 2>& thrown)
{
    int sum = 0;
    int starters = 0;
    for (int s = 1; s <= 52; ++s) {
        if (among(s, kept, thrown))
            continue;
        sum += ShowScore::hand(kept.data(), s);
        ++starters;
    }
    return static_cast<double>(sum) / starters;
}

std::vector<DiscardChoice> ExpertDiscard::rank(const std::array<int, 6>& cards, const DiscardSituation& situation,
                                               const CribValueTable& table, const ShowOdds& odds,
                                               const PegValueTable* pegging)
{
    std::vector<DiscardChoice> choices = ways(cards);
    const int need = kGoal - situation.myScore - kPeggingHope;
    // The non-dealer counts first: when its hand can take it out, reaching matters more than
    // the average. The dealer's hand and crib count last, so it only races when the opponent
    // is unlikely to count out before it.
    const bool racing = need <= 29 && (!situation.dealer ||
                                       odds.atLeast(ShowOdds::PONE_HAND, kGoal - situation.theirScore) < 0.5);
    for (DiscardChoice& c : choices) {
        c.hand = expectedHand(c.kept, c.thrown);
        const double crib = table.value(c.thrown[0], c.thrown[1], situation.dealer);
        c.crib = situation.dealer ? crib : -crib;
        if (pegging)
            c.pegging = pegging->value(c.kept, situation.dealer);
        c.total = c.hand + c.crib + c.pegging;
        if (racing)
            c.winChance = chanceOfReaching(c, need, situation.dealer ? crib : 0.0);
    }
    std::stable_sort(choices.begin(), choices.end(), [](const DiscardChoice& x, const DiscardChoice& y) {
        if (x.winChance != y.winChance)
            return x.winChance > y.winChance;
        return x.total > y.total;
    });
    return choices;
}
