/*
 * Finds card combinations for scoring: subsets by depth-first search over one shared partial list,
 * and rank groups by a scan. Results are appended to out, which is never cleared, so the caller
 * passes it empty for a fresh list.
 */
#include "model/Algorithms.h"

#include "model/RfbCardClass.h"

#include <algorithm>

int Algorithms::sumOfNumbers(const std::vector<int>& ids)
{
    int sum = 0;
    for (int id : ids)
        sum += rank10(id);
    return sum;
}

void Algorithms::subset_sum(const std::vector<int>& ids, int target, std::vector<std::vector<int>>& out)
{
    std::vector<int> partial;
    partial.reserve(ids.size());
    // A target of 0 also yields the empty subset.
    subset_sum_recursive(ids, target, partial, out);
}

void Algorithms::subset_sum_recursive(std::span<const int> ids, int target, std::vector<int>& partial,
                                      std::vector<std::vector<int>>& out)
{
    const int s = sumOfNumbers(partial);
    if (s == target)
        out.push_back(partial);
    // Cutting here needs values that are never negative. For values 5, 10, 5 and target 15, {5,
    // 10} is stored, adding the last 5 makes 20 and stops, and {10, 5} follows.
    if (s > target)
        return;
    for (size_t i = 0; i < ids.size(); ++i) {
        partial.push_back(ids[i]);
        subset_sum_recursive(ids.subspan(i + 1), target, partial, out);
        partial.pop_back();
    }
}

void Algorithms::findPairs(const std::vector<int>& ids, std::vector<std::vector<int>>& out)
{
    std::vector<int> heads;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int r = rank13(ids[i]);
        // A rank already handled is skipped, so three sevens give one group of three.
        if (std::find(heads.begin(), heads.end(), r) != heads.end())
            continue;
        heads.push_back(r);
        std::vector<int> group{ids[i]};
        for (size_t j = i + 1; j < ids.size(); ++j)
            if (rank13(ids[j]) == r)
                group.push_back(ids[j]);
        if (group.size() >= 2)
            out.push_back(group);
    }
}
