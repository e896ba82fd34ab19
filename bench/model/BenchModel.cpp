// Prints how fast the model scores shows and how fast the computer player decides, on one thread.

#include "model/Bot.h"
#include "model/ScoreCalculator.h"
#include "util/Random.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Runs the step in batches until a second has passed; returns steps per second.
double perSecond(const std::function<void(size_t)>& step)
{
    // The step gets an index that rises from 0 across batches, so callers can walk through
    // prepared inputs with i % n. The clock is read once per 1000 steps to keep its cost out of
    // the figure. A slow step still completes a whole batch, and the division uses the time really
    // taken.
    const auto start = SteadyClock::now();
    size_t done = 0;
    double elapsed = 0;
    do {
        for (size_t i = 0; i < 1000; ++i)
            step(done + i);
        done += 1000;
        elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
    } while (elapsed < 1.0);
    return static_cast<double>(done) / elapsed;
}

// Draws from a fresh deck of the ids 1 to 52 for each hand and removes what it drew, so no hand
// holds a card twice. `size` must not exceed 52, or the deck runs empty.
std::vector<std::vector<int>> randomHands(size_t n, int size)
{
    std::vector<std::vector<int>> hands;
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> deck;
        for (int id = 1; id <= 52; ++id)
            deck.push_back(id);
        std::vector<int> hand;
        for (int k = 0; k < size; ++k) {
            auto at = static_cast<size_t>(Random::below(static_cast<long>(deck.size())));
            hand.push_back(deck[at]);
            deck.erase(deck.begin() + static_cast<long>(at));
        }
        hands.push_back(hand);
    }
    return hands;
}

void setCards(RFBHandClass& h, const std::vector<int>& ids)
{
    h.clear();
    for (int id : ids)
        h.addCard(id);
}

// Collects the results of the timed calls and is read at the end of main, so the compiler cannot
// drop the calls as unused.
int sink = 0;

}

int main()
{
    // A fixed seed, so that each run draws the same hands and the figures can be compared.
    Random::seed(2024);
    const size_t n = 4096;

    const std::vector<std::vector<int>> shows = randomHands(n, 5);
    // Filled before the clock starts, so the show figure covers scoring alone. The two bot
    // measurements below set up their cards inside the step, and that work is part of their
    // figures.
    std::vector<RFBHandClass> showHands(n);
    for (size_t i = 0; i < n; ++i)
        setCards(showHands[i], shows[i]);
    const double showsPerSecond = perSecond([&](size_t i) {
        const RFBHandClass& h = showHands[i % n];
        int t = 0;
        ScoreCalculator::getScoresFor15(h, 1, &t);
        sink += t;
        ScoreCalculator::calculateScoreForFlush(h, 1, &t, false);
        sink += t;
        ScoreCalculator::calculateScoreForPairs(h, 1, &t);
        sink += t;
        ScoreCalculator::calculateScoreForSequences(h, 1, &t);
        sink += t;
        ScoreCalculator::calculateScoreForTheNob(h, 1, &t);
        sink += t;
    });

    constexpr int BOT = 66000;
    CribbageGameState game;
    game.getHandByID(HAND_DECK)->clear();
    game.createNewHandWithId(BOT, true, true);

    const std::vector<std::vector<int>> deals = randomHands(n, 6);
    const double discardsPerSecond = perSecond([&](size_t i) {
        setCards(*game.getHandByID(BOT), deals[i % n]);
        game.getHandByID(HAND_CRIB)->clear();
        sink += Bot::throwOnCrib(game, BOT, 4);
    });

    // Pegging positions: four cards in hand and zero to three already on the table.
    const std::vector<std::vector<int>> pegs = randomHands(n, 7);
    const double pegsPerSecond = perSecond([&](size_t i) {
        const std::vector<int>& cards = pegs[i % n];
        // For i = 6 two cards, cards[4] and cards[5], lie on the table. Seven cards per position
        // are enough for four in hand and at most three on the table. As 4096 is a multiple of 4,
        // a position has the same table size each time it comes round.
        const size_t onTable = i % 4;
        setCards(*game.getHandByID(BOT), std::vector<int>(cards.begin(), cards.begin() + 4));
        setCards(*game.getHandByID(HAND_TABLE), std::vector<int>(cards.begin() + 4, cards.begin() + 4 + static_cast<long>(onTable)));
        sink += Bot::throwOnTable(game, BOT, 4);
    });

    std::printf("show hands scored per second (1 thread): %.0f\n", showsPerSecond);
    std::printf("bot discard decisions per second (1 thread): %.0f\n", discardsPerSecond);
    std::printf("bot pegging decisions per second (1 thread): %.0f\n", pegsPerSecond);
    return sink == -1 ? 1 : 0;
}
