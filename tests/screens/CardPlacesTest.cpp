/*
 * Checks how cards of one table state are matched to the card views already on screen when the
 * next state arrives. Each test hands a list of places to the matcher, gets back one view number
 * per card in the same order, and compares the numbers across calls. The matcher remembers the
 * previous call, so the sequence of states is part of each test. Known cards should keep their
 * view wherever they go, while blank ones, with id 0, are matched by place.
 */
#include "screens/CardPlaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Place = CardPlaces::Place;

// The shared piles have negative ids and the players positive ones, so they cannot clash.
constexpr int kDeck = -10;
constexpr int kTable = -9;
constexpr int kCrib = -8;
constexpr int kMe = 12;
constexpr int kThem = 66001;

// A run of cards in one pile, from place 0.
std::vector<Place> pile(int handId, const std::vector<int>& ids)
{
    std::vector<Place> places;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        places.push_back({handId, i, ids[static_cast<size_t>(i)]});
    }
    return places;
}

// The order of the piles counts: the expected indexes of a step run through the joined list from
// front to back.
std::vector<Place> join(std::vector<std::vector<Place>> piles)
{
    std::vector<Place> all;
    for (const auto& p : piles) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// From one state to the next, which view of the first shows each card of the second.
struct Step {
    const char* what;
    std::vector<Place> before;
    std::vector<Place> after;
    // For each card of `after`, the index in `before` of the card whose view shows it; -1 for a
    // view made new.
    std::vector<int> from;
};

TEST(CardPlaces, KnownCardsKeepTheirViewsAndBlanksTheirPlaces)
{
    // Take the card laid from the other hand: the five keeps view 3, two blanks stay at 0 and 1,
    // and card 20, unknown before, takes the view 2 that their hand gave up. On screen the card
    // then leaves that hand and does not appear from nowhere.
    const std::vector<Step> steps = {
        {"known cards move with their views", pile(kDeck, {1, 2, 3}), join({pile(kMe, {3}), pile(kDeck, {1, 2})}),
         {2, 0, 1}},
        {"blanks keep their places", join({pile(kThem, {0, 0, 0}), pile(kDeck, {0, 0})}),
         join({pile(kThem, {0, 0, 0}), pile(kDeck, {0, 0})}), {0, 1, 2, 3, 4}},
        {"a blank that becomes known turns over in place", join({pile(kThem, {0, 0}), pile(kDeck, {0})}),
         join({pile(kThem, {14, 15}), pile(kDeck, {9})}), {0, 1, 2}},
        {"a card laid from the other hand comes out of it",
         join({pile(kThem, {0, 0, 0}), pile(kTable, {5})}), join({pile(kThem, {0, 0}), pile(kTable, {5, 20})}),
         {0, 1, 3, 2}},
        {"a card of one's own that turns blank in the crib keeps its view",
         join({pile(kMe, {1, 2}), pile(kCrib, {3})}), join({pile(kMe, {1, 2}), pile(kCrib, {0})}), {0, 1, 2}},
        {"the nearest free view of the same pile",
         join({pile(kThem, {0, 0, 0, 0}), pile(kDeck, {0})}), join({pile(kDeck, {0}), pile(kThem, {0}),
                                                                   std::vector<Place>{{kThem, 3, 0}}}),
         {4, 0, 3}},
        {"more cards make new views", pile(kDeck, {1}), pile(kDeck, {1, 2}), {0, -1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A new matcher for each step, so no view is left over from the step before.
        CardPlaces places(52);
        const std::vector<int> first = places.assign(step.before);
        const std::vector<int> second = places.assign(step.after);
        ASSERT_EQ(second.size(), step.from.size());
        for (std::size_t i = 0; i < second.size(); ++i) {
            SCOPED_TRACE(i);
            // A new view must have a number that none of the earlier cards used, so it is at least
            // the size of the first state.
            if (step.from[i] < 0) {
                EXPECT_GE(second[i], static_cast<int>(step.before.size()));
            } else {
                // Looked up through the first result, since the test does not assume that a view's
                // number equals the card's index.
                EXPECT_EQ(second[i], first[static_cast<size_t>(step.from[i])]);
            }
            EXPECT_EQ(places.cardIdOf(second[i]), step.after[i].cardId);
            // Stops before the pointer is used in the next two lines.
            ASSERT_NE(places.placeOf(second[i]), nullptr);
            EXPECT_EQ(places.placeOf(second[i])->handId, step.after[i].handId);
            EXPECT_EQ(places.placeOf(second[i])->index, step.after[i].index);
        }
    }
}

TEST(CardPlaces, ViewsWithoutAPlaceWaitAndComeBackForTheirCard)
{
    CardPlaces places(52);
    const std::vector<int> first = places.assign(join({pile(kMe, {7}), pile(kDeck, {0, 0})}));
    // The own card goes nowhere for a while (a hand put aside for its show).
    const std::vector<int> second = places.assign(pile(kDeck, {0, 0}));
    EXPECT_FALSE(places.isPlaced(first[0]));
    // A view without a place reports card -1 and a null place. Zero would not do, since it already
    // means a blank card.
    EXPECT_EQ(places.cardIdOf(first[0]), -1);
    EXPECT_EQ(places.placeOf(first[0]), nullptr);
    EXPECT_EQ(second, (std::vector<int>{first[1], first[2]}));
    const std::vector<int> third = places.assign(join({pile(kMe, {7}), pile(kDeck, {0, 0})}));
    EXPECT_EQ(third, first);
    // Three cards were shown in all, so the returning seven must have found its old view and not
    // been given a fourth.
    EXPECT_EQ(places.viewCount(), 3);
}

TEST(CardPlaces, ABrokenStateBeyondTheLimitLeavesTheRestOut)
{
    CardPlaces places(3);
    // Five cards, with card 1 listed twice, meet a limit of three views. Two of them get a
    // negative number instead of a view, and callers have to skip those.
    const std::vector<int> chosen = places.assign(pile(kDeck, {1, 1, 0, 0, 2}));
    EXPECT_EQ(places.viewCount(), 3);
    EXPECT_EQ(chosen[0], 0);
    int leftOut = 0;
    for (int v : chosen) {
        leftOut += v < 0 ? 1 : 0;
    }
    EXPECT_EQ(leftOut, 2);
    // An empty state leaves every view without a place.
    places.assign({});
    for (int v = 0; v < places.viewCount(); ++v) {
        EXPECT_FALSE(places.isPlaced(v));
    }
}

}  // namespace
