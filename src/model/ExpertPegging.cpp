#include "model/ExpertPegging.h"

#include "model/PileScore.h"
#include "model/RfbCardClass.h"
#include "model/ShowScore.h"
#include "model/WinOdds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr int ME = 1;
constexpr int THEM = 2;
constexpr int kGoal = 121;
constexpr double kWin = 100.0;
// From here on a game can end within a deal, so winning counts instead of points.
constexpr int kEndgameScore = 85;

int value10(int rank) { return rank > 10 ? 10 : rank; }

struct State {
    int count = 0;
    std::array<std::int8_t, 16> pile{};
    int pileLen = 0;
    std::array<std::int8_t, 14> mine{};
    int myN = 0;
    // The ranks the opponent's cards are drawn from: every card not seen, less what its passes rule out.
    std::array<std::int8_t, 14> pool{};
    int poolN = 0;
    int theirN = 0;
    int turn = ME;
    int last = 0;
    bool theyPassed = false;
    int myScore = 0;
    int theirScore = 0;
    // The ranks the opponent has laid this deal, as far as known: once all four are, so is its show.
    std::array<std::int8_t, 4> theirLaid{};
    int theirLaidN = 0;
    // Whether theirLaid holds every card the opponent laid this deal.
    bool theirLaidKnown = false;
};

class Search {
public:
    Search(bool endgame, bool dealer, int myShow, const ShowOdds& odds, const WinOdds* winOdds, int starter)
        : m_endgame(endgame || winOdds), m_dealer(dealer), m_myShow(myShow), m_odds(odds), m_winOdds(winOdds),
          m_starter(starter)
    {
    }

    long nodes = 0;
    // Beyond this many nodes a deeper look is given up and the last finished one decides.
    long limit = 0;
    // Set once the budget is spent; every figure of this search is then void.
    bool aborted = false;

    double node(const State& s, int depth)
    {
        if (++nodes > limit)
            aborted = true;
        if (aborted)
            return 0.0;
        if (s.myScore >= kGoal || s.theirScore >= kGoal)
            return leaf(s);
        if (s.myN == 0 && s.theirN == 0)
            return endCount(s, depth);
        if (depth == 0)
            return leaf(s);
        return s.turn == ME ? mine(s, depth) : theirs(s, depth);
    }

    // The value of laying this rank, for the root's options.
    double lay(const State& s, int rank, int depth)
    {
        State c = s;
        place(c, rank, ME);
        return node(c, depth - 1);
    }

private:
    static bool canLay(const std::array<std::int8_t, 14>& ranks, int count)
    {
        for (int r = 1; r <= 13 && count + value10(r) <= 31; ++r)
            if (ranks[static_cast<std::size_t>(r)] > 0)
                return true;
        return false;
    }

    static void place(State& c, int rank, int who)
    {
        c.pile[static_cast<std::size_t>(c.pileLen++)] = static_cast<std::int8_t>(rank);
        c.count += value10(rank);
        const int points = pileScore(c.pile.data(), c.pileLen, c.count);
        if (who == ME) {
            --c.mine[static_cast<std::size_t>(rank)];
            --c.myN;
            c.myScore += points;
            c.turn = THEM;
        } else {
            --c.pool[static_cast<std::size_t>(rank)];
            --c.poolN;
            --c.theirN;
            if (c.theirLaidN < 4)
                c.theirLaid[static_cast<std::size_t>(c.theirLaidN++)] = static_cast<std::int8_t>(rank);
            c.theirScore += points;
            c.turn = ME;
        }
        c.last = who;
    }

    // Takes the highest value among the own ranks that fit. With none, the opponent goes on laying
    // until it passes too, and only then does the count end.
    double mine(const State& s, int depth)
    {
        double best = -1e9;
        bool any = false;
        for (int r = 1; r <= 13 && s.count + value10(r) <= 31; ++r) {
            if (s.mine[static_cast<std::size_t>(r)] == 0)
                continue;
            any = true;
            State c = s;
            place(c, r, ME);
            best = std::max(best, node(c, depth - 1));
        }
        if (any)
            return best;
        if (s.theirN > 0 && !s.theyPassed) {
            State c = s;
            c.turn = THEM;
            return theirs(c, depth);
        }
        return endCount(s, depth);
    }

    // Averages over the opponent's replies and its pass, weighted so that the chances add up to 1.
    // The replies are valued first, because the weights depend on their order from worst to best
    // for this seat.
    double theirs(const State& s, int depth)
    {
        std::array<int, 13> cands{};
        std::array<double, 13> values{};
        int n = 0;
        if (s.theirN > 0 && !s.theyPassed) {
            for (int r = 1; r <= 13 && s.count + value10(r) <= 31; ++r) {
                if (s.pool[static_cast<std::size_t>(r)] == 0)
                    continue;
                State c = s;
                place(c, r, THEM);
                cands[static_cast<std::size_t>(n)] = r;
                values[static_cast<std::size_t>(n)] = node(c, depth - 1);
                ++n;
            }
        }
        // The opponent lays what leaves us worst off among what it holds: the chance of each reply
        // is that it holds that rank and none it would rather lay.
        std::array<int, 13> order{};
        for (int i = 0; i < n; ++i)
            order[static_cast<std::size_t>(i)] = i;
        std::sort(order.begin(), order.begin() + n, [&](int a, int b) {
            return values[static_cast<std::size_t>(a)] < values[static_cast<std::size_t>(b)];
        });
        double expected = 0;
        double noneYet = 1.0;
        int excluded = 0;
        for (int i = 0; i < n && noneYet > 1e-12; ++i) {
            const int idx = order[static_cast<std::size_t>(i)];
            excluded += s.pool[static_cast<std::size_t>(cands[static_cast<std::size_t>(idx)])];
            const double stillNone = chanceOfNone(s.poolN, excluded, s.theirN);
            // Say 10 cards are unseen, the opponent holds 2, and the worst reply's rank has 4 of
            // the 10. It holds none of them with 6/10 * 5/9 = 1/3, so that reply weighs 2/3. If
            // the next rank has 3 cards, none of the 7 comes with 3/10 * 2/9 = 1/15, and it weighs
            // 1/3 - 1/15 = 4/15. The 1/15 left over is the pass.
            expected += (noneYet - stillNone) * values[static_cast<std::size_t>(idx)];
            noneYet = stillNone;
        }
        if (noneYet > 1e-12) {
            // It cannot follow: its cards are all too high for this count.
            State c = s;
            // A pass shows that it holds no rank that would fit, and the reduced pool carries over
            // into the next counts.
            for (int i = 0; i < n; ++i) {
                const int r = cands[static_cast<std::size_t>(i)];
                c.poolN -= c.pool[static_cast<std::size_t>(r)];
                c.pool[static_cast<std::size_t>(r)] = 0;
            }
            c.theyPassed = true;
            c.turn = ME;
            expected += noneYet * (canLay(c.mine, c.count) ? mine(c, depth) : endCount(c, depth));
        }
        return expected;
    }

    // The chance that none of `theirN` cards drawn from `poolN` falls among `excluded` of them.
    static double chanceOfNone(int poolN, int excluded, int theirN)
    {
        double p = 1.0;
        for (int j = 0; j < theirN; ++j) {
            const int left = poolN - excluded - j;
            // Too few other cards are left to fill the hand, so at least one excluded card must be
            // in it.
            if (left <= 0)
                return 0.0;
            p *= static_cast<double>(left) / (poolN - j);
        }
        return p;
    }

    double endCount(const State& s, int depth)
    {
        State c = s;
        // The last card pays 2 at exactly 31 and 1 below it.
        const int points = c.count == 31 ? 2 : 1;
        if (c.last == ME)
            c.myScore += points;
        else if (c.last == THEM)
            c.theirScore += points;
        if (c.myN == 0 && c.theirN == 0)
            return leaf(c);
        if (c.myScore >= kGoal || c.theirScore >= kGoal)
            return leaf(c);
        c.count = 0;
        c.pileLen = 0;
        // The seat that did not lay last leads the next count.
        c.turn = c.last == ME ? THEM : ME;
        c.last = 0;
        c.theyPassed = false;
        return node(c, depth);
    }

    double leaf(const State& s)
    {
        if (!m_endgame)
            return s.myScore - s.theirScore;
        if (m_winOdds && m_starter != 0 && s.theirN == 0 && s.theirLaidKnown && s.theirLaidN == 4 &&
            s.myScore < kGoal && s.theirScore < kGoal)
            return kWin * knownShowsChance(s.myScore, s.theirScore, theirShow(s));
        return kWin * winChance(s.myScore, s.theirScore);
    }

    double knownShowsChance(int me, int them, int show)
    {
        const int key = (me * kGoal + them) * 64 + show;
        if (auto it = m_knownShowsChance.find(key); it != m_knownShowsChance.end())
            return it->second;
        const double chance = m_winOdds->afterPegging(me, them, m_dealer, m_myShow, show);
        m_knownShowsChance.emplace(key, chance);
        return chance;
    }

    // The opponent's show from the ranks it laid (suits aside: no flush is counted for it).
    int theirShow(const State& s)
    {
        std::array<int, 4> ranks{};
        for (std::size_t i = 0; i < 4; ++i)
            ranks[i] = s.theirLaid[i];
        std::sort(ranks.begin(), ranks.end());
        const int key = ((ranks[0] * 14 + ranks[1]) * 14 + ranks[2]) * 14 + ranks[3];
        if (auto it = m_theirShows.find(key); it != m_theirShows.end())
            return it->second;
        // One suit per card, none of them the start card's, so no flush or nob is counted.
        const int starterSuit = (m_starter - 1) / 13;
        int four[4];
        for (int i = 0; i < 4; ++i) {
            const int suit = i < starterSuit ? i : i + 1;
            four[i] = (suit % 4) * 13 + ranks[static_cast<std::size_t>(i)];
        }
        const int show = ShowScore::hand(four, m_starter);
        m_theirShows.emplace(key, show);
        return show;
    }

    // The chance of winning from these scores once the pegging is over: the non-dealer counts its
    // hand first, then the dealer its hand and crib.
    double winChance(int me, int them)
    {
        if (me >= kGoal)
            return 1.0;
        if (them >= kGoal)
            return 0.0;
        if (m_winOdds) {
            const int key = me * kGoal + them;
            if (auto it = m_winCache.find(key); it != m_winCache.end())
                return it->second;
            const double chance = m_winOdds->afterPegging(me, them, m_dealer, m_myShow);
            m_winCache.emplace(key, chance);
            return chance;
        }
        const int myAfter = me + m_myShow;
        if (!m_dealer) {
            if (myAfter >= kGoal)
                return 1.0;
            const double theyReach = m_odds.atLeast(ShowOdds::DEALER_HAND_AND_CRIB, kGoal - them);
            return (1 - theyReach) * later(myAfter, them + m_odds.mean(ShowOdds::DEALER_HAND_AND_CRIB));
        }
        const double theyReach = m_odds.atLeast(ShowOdds::PONE_HAND, kGoal - them);
        const double iReach = m_odds.atLeast(ShowOdds::CRIB, kGoal - myAfter);
        return (1 - theyReach) *
               (iReach + (1 - iReach) * later(myAfter + m_odds.mean(ShowOdds::CRIB),
                                              them + m_odds.mean(ShowOdds::PONE_HAND)));
    }

    // A rough chance of winning a game that goes on, by the lead.
    static double later(double me, double them) { return 1.0 / (1.0 + std::exp(-(me - them) / 14.0)); }

    bool m_endgame;
    bool m_dealer;
    int m_myShow;
    const ShowOdds& m_odds;
    // With these, every leaf is a chance of winning read from them, kept per pair of scores.
    const WinOdds* m_winOdds;
    std::unordered_map<int, double> m_winCache;
    int m_starter;
    std::unordered_map<int, int> m_theirShows;
    std::unordered_map<int, double> m_knownShowsChance;
};

thread_local long t_lastNodes = 0;

// The lowest count of this deal's earlier counts at which the opponent could not follow our card
// (we laid again, or the count ended on our card), or 32 for none. Unknown without our kept cards,
// which tell whose each laid card was.
int earliestPass(const PeggingView& v)
{
    if (v.kept.empty())
        return 32;
    int lowest = 32;
    int count = 0;
    bool lastMine = false;
    bool any = false;
    for (int id : v.played) {
        // A count ends only when neither seat can lay, so the first card of the next did not fit it.
        if (any && (count == 31 || count + rank10(id) > 31)) {
            if (lastMine)
                lowest = std::min(lowest, count);
            count = 0;
            any = false;
        }
        const bool mine = std::find(v.kept.begin(), v.kept.end(), id) != v.kept.end();
        if (any && mine && lastMine)
            lowest = std::min(lowest, count);
        count += rank10(id);
        lastMine = mine;
        any = true;
    }
    if (any && lastMine)
        lowest = std::min(lowest, count);
    return lowest;
}

// The opponent holds nothing that fitted this count: those ranks leave the pool.
void dropFitting(State& s, int count)
{
    for (int r = 1; r <= 13 && count + value10(r) <= 31; ++r) {
        s.poolN -= s.pool[static_cast<std::size_t>(r)];
        s.pool[static_cast<std::size_t>(r)] = 0;
    }
}

State rootState(const PeggingView& v, bool recallsPasses)
{
    State s;
    std::array<bool, 53> seen{};
    auto see = [&seen](int id) {
        if (id >= 1 && id <= 52)
            seen[static_cast<std::size_t>(id)] = true;
    };
    for (int id : v.hand) {
        see(id);
        ++s.mine[static_cast<std::size_t>(rank13(id))];
        ++s.myN;
    }
    for (int id : v.pile) {
        see(id);
        s.pile[static_cast<std::size_t>(s.pileLen++)] = static_cast<std::int8_t>(rank13(id));
        s.count += rank10(id);
    }
    for (int id : v.played)
        see(id);
    for (int id : v.kept)
        see(id);
    see(v.starter);
    for (int id = 1; id <= 52; ++id) {
        if (!seen[static_cast<std::size_t>(id)]) {
            ++s.pool[static_cast<std::size_t>(rank13(id))];
            ++s.poolN;
        }
    }
    if (recallsPasses)
        if (const int passedAt = earliestPass(v); passedAt < 32)
            dropFitting(s, passedAt);
    s.theirN = std::clamp(v.theirCards, 0, std::min(4, s.poolN));
    // Every laid card that is not ours is the opponent's, when we know our kept cards.
    if (v.kept.size() == 4) {
        s.theirLaidKnown = true;
        for (const std::vector<int>* laid : {&v.played, &v.pile})
            for (int id : *laid)
                if (std::find(v.kept.begin(), v.kept.end(), id) == v.kept.end() && s.theirLaidN < 4)
                    s.theirLaid[static_cast<std::size_t>(s.theirLaidN++)] = static_cast<std::int8_t>(rank13(id));
    }
    s.myScore = v.myScore;
    s.theirScore = v.theirScore;
    s.turn = ME;
    if (!v.pile.empty()) {
        const int mineOnTop = std::clamp(v.mineOnTop, 0, s.pileLen);
        s.last = mineOnTop > 0 ? ME : THEM;
        if (mineOnTop > 0) {
            // The opponent said go on the lowest of our cards on top: it holds nothing that fitted
            // the count then, which is the count less the cards we laid since.
            int goCount = s.count;
            for (int i = s.pileLen - mineOnTop + 1; i < s.pileLen; ++i)
                goCount -= value10(s.pile[static_cast<std::size_t>(i)]);
            dropFitting(s, goCount);
            s.theyPassed = true;
            s.theirN = std::min(s.theirN, s.poolN);
        }
    }
    return s;
}

// With the four kept cards and the start card known, the show is exact; otherwise the average hand
// for that side stands in, rounded to a whole point.
int knownShow(const PeggingView& v, const ShowOdds& odds)
{
    if (v.kept.size() == 4 && v.starter != 0)
        return ShowScore::hand(v.kept.data(), v.starter);
    return static_cast<int>(std::lround(odds.mean(v.dealer ? ShowOdds::DEALER_HAND : ShowOdds::PONE_HAND)));
}

}

std::vector<PeggingOption> ExpertPegging::options(const PeggingView& view, const ShowOdds& odds,
                                                  const PeggingStyle& style)
{
    const State root = rootState(view, style.recallsPasses);
    std::vector<int> ranks;
    std::vector<PeggingOption> out;
    for (int id : view.hand) {
        const int r = rank13(id);
        if (root.count + rank10(id) > 31 || std::find(ranks.begin(), ranks.end(), r) != ranks.end())
            continue;
        ranks.push_back(r);
        out.push_back({id, 0.0});
    }
    t_lastNodes = 0;
    if (out.empty())
        return out;
    const bool endgame = view.myScore >= kEndgameScore || view.theirScore >= kEndgameScore;
    const int fullDepth = root.myN + root.theirN;
    std::vector<double> best(out.size(), 0.0);
    long used = 0;
    for (int depth = std::min(2, fullDepth);; depth = std::min(depth + 2, fullDepth)) {
        Search search(endgame, view.dealer, knownShow(view, odds), odds,
                      style.weighsWinning ? &WinOdds::shipped() : nullptr, view.starter);
        search.limit = style.nodeBudget - used;
        std::vector<double> values(out.size());
        for (std::size_t i = 0; i < out.size() && !search.aborted; ++i)
            values[i] = search.lay(root, rank13(out[i].card), depth);
        used += search.nodes;
        if (search.aborted)
            break;
        best = values;
        if (depth >= fullDepth || out.size() == 1)
            break;
    }
    t_lastNodes = used;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].value = best[i];
    // Equal figures go to the lower rank, so the choice never hangs on suits or on hand order.
    std::stable_sort(out.begin(), out.end(), [](const PeggingOption& a, const PeggingOption& b) {
        if (std::abs(a.value - b.value) > 1e-9)
            return a.value > b.value;
        return rank13(a.card) < rank13(b.card);
    });
    return out;
}

int ExpertPegging::choose(const PeggingView& view, const ShowOdds& odds, const PeggingStyle& style)
{
    const std::vector<PeggingOption> opts = options(view, odds, style);
    return opts.empty() ? 0 : opts.front().card;
}

long ExpertPegging::lastNodes() { return t_lastNodes; }
