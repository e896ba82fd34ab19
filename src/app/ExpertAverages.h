#pragma once

// What the computer's expert player makes in a deal on average, the figure a player's own averages
// are shown beside. Measured with the game simulator, the expert against itself, each seat taking
// the first crib in turn:
//
//   gamesim --games 4000 --rooms 200 --seed 7 --level-a expert --level-b expert
//
// 4000 games, 8.87 deals a game (35,480 deals); the two seats' figures, averaged (they differ by
// less than 0.02). Every deal counts, the other seat's cribs as 0, as the player's own averages
// count them. Measure again when the expert's play changes.
struct ExpertAverages {
    static constexpr double kPegging = 2.84;
    static constexpr double kHand = 7.62;
    static constexpr double kCrib = 2.17;
    static constexpr double kHeels = 0.08;
};
