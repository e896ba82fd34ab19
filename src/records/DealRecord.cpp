/*
 * Validates one deal's record and turns its card and pegging lists into bytes and back. The byte
 * readers reject anything a valid list could not have produced, one value at a time, while
 * isConsistent judges how the dealt hands, crib, starter and pegging fit together. That check
 * leans on keptBy, so the pegging is measured against the same kept cards a caller would see.
 */
#include "records/DealRecord.h"

#include <algorithm>
#include <bitset>

namespace {

bool isCard(int id)
{
    return id >= 1 && id <= 52;
}

bool contains(const std::vector<int>& cards, int id)
{
    return std::find(cards.begin(), cards.end(), id) != cards.end();
}

} // namespace

// Keeps the dealt order: dealt 3, 9, 14, 20 with 9 in the crib gives 3, 14, 20. A seat outside 0
// and 1 gets an empty list.
std::vector<int> DealRecord::keptBy(int seat) const
{
    std::vector<int> kept;
    if (seat < 0 || seat >= kSeats) {
        return kept;
    }
    for (int id : dealt[static_cast<std::size_t>(seat)]) {
        if (!contains(crib, id)) {
            kept.push_back(id);
        }
    }
    return kept;
}

bool DealRecord::isConsistent() const
{
    if (dealerSeat < 0 || dealerSeat >= kSeats || !isCard(starterId)) {
        return false;
    }
    // Ids index the bits directly, so 53 bits cover 1-52 and bit 0 stays unused.
    std::bitset<53> seen;
    // Marked before the hands, so a starter that was also dealt counts as a duplicate.
    seen.set(static_cast<std::size_t>(starterId));
    for (const std::vector<int>& hand : dealt) {
        for (int id : hand) {
            // isCard must come first: bitset::test throws on an index past its end.
            if (!isCard(id) || seen.test(static_cast<std::size_t>(id))) {
                return false;
            }
            seen.set(static_cast<std::size_t>(id));
        }
    }
    for (int id : crib) {
        if (!contains(dealt[0], id) && !contains(dealt[1], id)) {
            return false;
        }
    }
    for (const PeggingPlay& play : pegging) {
        // The seat is checked before contains, since keptBy answers a bad seat with an empty list.
        if (play.seat < 0 || play.seat >= kSeats || !contains(keptBy(play.seat), play.cardId)) {
            return false;
        }
    }
    return true;
}

namespace CardBytes {

// Ids must already be 1-52: the cast keeps the low eight bits, so 257 would be stored as 1.
std::vector<std::uint8_t> fromCards(const std::vector<int>& cards)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(cards.size());
    for (int id : cards) {
        bytes.push_back(static_cast<std::uint8_t>(id));
    }
    return bytes;
}

std::optional<std::vector<int>> toCards(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> cards;
    cards.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (!isCard(b)) {
            return std::nullopt;
        }
        cards.push_back(b);
    }
    return cards;
}

std::vector<std::uint8_t> fromPegging(const std::vector<PeggingPlay>& plays)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(plays.size() * 2);
    for (const PeggingPlay& play : plays) {
        bytes.push_back(static_cast<std::uint8_t>(play.seat));
        bytes.push_back(static_cast<std::uint8_t>(play.cardId));
    }
    return bytes;
}

std::optional<std::vector<PeggingPlay>> toPegging(const std::vector<std::uint8_t>& bytes)
{
    // An odd length would leave the last seat without a card, and the loop reads bytes[i + 1]
    // unchecked. No bytes at all give an empty list, not none.
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<PeggingPlay> plays;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (bytes[i] > 1 || !isCard(bytes[i + 1])) {
            return std::nullopt;
        }
        plays.push_back({bytes[i], bytes[i + 1]});
    }
    return plays;
}

} // namespace CardBytes
