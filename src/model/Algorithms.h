#pragma once

#include <span>
#include <vector>

// The searches behind the show's fifteens and pairs, over lists of card ids.
class Algorithms {
public:
    // The sum of the count values of the cards.
    static int sumOfNumbers(const std::vector<int>& ids);
    // Every subset of the ids (told apart by position) whose values add up to target, in depth-first
    // order of positions, each keeping the ids' order.
    static void subset_sum(const std::vector<int>& ids, int target, std::vector<std::vector<int>>& out);
    // One step of that search: partial grows by each of the remaining ids in turn and is restored
    // before returning.
    static void subset_sum_recursive(std::span<const int> ids, int target, std::vector<int>& partial,
                                     std::vector<std::vector<int>>& out);
    // The groups of two or more ids of one rank, in the order of their first id.
    static void findPairs(const std::vector<int>& ids, std::vector<std::vector<int>>& out);
};
