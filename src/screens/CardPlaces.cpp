/*
 * Pairs the cards of a new state with view numbers in three passes that share the `taken` flags,
 * strictest test first, so a later pass sees only the cards and views left over. The passes
 * compare against the record in m_views, and assign rewrites that record only when all pairing is
 * done. noteMove edits the same record between two assigns, so it has to run before the assign
 * whose state already contains the move. The queries read whatever the last of these calls left
 * behind.
 */
#include "screens/CardPlaces.h"

#include <cstdlib>

namespace {

constexpr int kNone = -1;

}  // namespace

std::vector<int> CardPlaces::assign(const std::vector<Place>& places)
{
    const std::size_t count = places.size();
    std::vector<int> result(count, kNone);
    std::vector<bool> taken(m_views.size(), false);

    // Gives each card still without a view the first free view that `fits` it.
    auto matchBy = [&](const auto& fits) {
        // Of several views that fit, the lowest number wins. The test on result[p] stops the
        // search at the first match and also skips cards paired by an earlier pass.
        for (std::size_t p = 0; p < count; ++p) {
            for (std::size_t v = 0; v < m_views.size() && result[p] == kNone; ++v) {
                if (!taken[v] && fits(places[p], m_views[v])) {
                    result[p] = static_cast<int>(v);
                    taken[v] = true;
                }
            }
        }
    };
    // A known card keeps its view.
    matchBy([](const Place& place, const View& view) { return place.cardId != 0 && view.last.cardId == place.cardId; });
    // Then the view that lay in the same place.
    matchBy([](const Place& place, const View& view) {
        return view.placed && view.last.handId == place.handId && view.last.index == place.index;
    });
    // Then the nearest free view of the same pile, any free view, or a new one.
    for (std::size_t p = 0; p < count; ++p) {
        if (result[p] != kNone) {
            continue;
        }
        int best = kNone;
        for (std::size_t v = 0; v < m_views.size(); ++v) {
            if (taken[v]) {
                continue;
            }
            if (best == kNone) {
                best = static_cast<int>(v);
            }
            const Place& last = m_views[v].last;
            const Place& bestLast = m_views[static_cast<std::size_t>(best)].last;
            const bool samePile = last.handId == places[p].handId;
            const bool bestSamePile = bestLast.handId == places[p].handId;
            // For a card at index 4 with free views of its pile last at 1 and 3, the distances are
            // 3 and 1, so the second is taken; equal distances keep the lower number.
            if (samePile && (!bestSamePile || std::abs(last.index - places[p].index) <
                                                  std::abs(bestLast.index - places[p].index))) {
                best = static_cast<int>(v);
            }
        }
        if (best == kNone) {
            if (viewCount() >= m_maxViews) {
                continue;
            }
            m_views.push_back(View{places[p], true});
            // `taken` is indexed by view number, so it has to grow together with m_views.
            taken.push_back(true);
            best = static_cast<int>(m_views.size()) - 1;
        }
        taken[static_cast<std::size_t>(best)] = true;
        result[p] = best;
    }
    // A parked view keeps its old `last`, which is how a known card finds it again by id.
    for (std::size_t v = 0; v < m_views.size(); ++v) {
        m_views[v].placed = taken[v];
    }
    for (std::size_t p = 0; p < count; ++p) {
        if (result[p] != kNone) {
            m_views[static_cast<std::size_t>(result[p])].last = places[p];
        }
    }
    return result;
}

void CardPlaces::noteMove(int fromHandId, int fromIndex, int toHandId, int toIndex, int cardId)
{
    View* moved = nullptr;
    for (View& view : m_views) {
        if (!view.placed || view.last.handId != fromHandId) {
            continue;
        }
        if (view.last.index == fromIndex && moved == nullptr) {
            moved = &view;
        } else if (view.last.index > fromIndex) {
            // Moving index 2 out of a pile of five turns 3 and 4 into 2 and 3. Only the source
            // pile is renumbered; no room is opened at the destination.
            --view.last.index;
        }
    }
    if (moved != nullptr) {
        moved->last = Place{toHandId, toIndex, cardId};
    }
}

int CardPlaces::cardIdOf(int view) const
{
    // The range is tested first because the index is used right after it.
    if (view < 0 || view >= viewCount() || !m_views[static_cast<std::size_t>(view)].placed) {
        return kNone;
    }
    return m_views[static_cast<std::size_t>(view)].last.cardId;
}

const CardPlaces::Place* CardPlaces::placeOf(int view) const
{
    return isPlaced(view) ? &m_views[static_cast<std::size_t>(view)].last : nullptr;
}

bool CardPlaces::isPlaced(int view) const
{
    return view >= 0 && view < viewCount() && m_views[static_cast<std::size_t>(view)].placed;
}
