#include "model/PegValueTable.h"

#include "model/RfbCardClass.h"

#include <cstdlib>

namespace {

const double kShipped[2][PegValueTable::FEATURES] = {
#include "model/PegValues.inc"
};

}

PegValueTable::Features PegValueTable::features(const std::array<int, 4>& kept)
{
    Features f{};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int ri = rank13(kept[i]);
        f[static_cast<std::size_t>(ri - 1)] += 1;
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            const int rj = rank13(kept[j]);
            const int apart = std::abs(ri - rj);
            if (apart == 0)
                f[13] += 1;
            else if (apart == 1)
                f[14] += 1;
            else if (apart == 2)
                f[15] += 1;
            if (rank10(kept[i]) + rank10(kept[j]) == 15)
                f[16] += 1;
        }
    }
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
