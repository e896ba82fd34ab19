#pragma once

// The show value of four cards and a start card, as the round rules count it, fast enough to weigh
// every start card of every discard. Fifteens, pairs and runs depend on the ranks only and come
// from a table filled once from ScoreCalculator; flush and nob are counted here.
class ShowScore {
public:
    // four: the kept cards (or the crib); starter: the start card. Card ids 1-52.
    static int hand(const int four[4], int starter);
    // A crib counts its flush only when the start card matches it too.
    static int crib(const int four[4], int starter);

private:
    static int count(const int four[4], int starter, bool isCrib);
};
