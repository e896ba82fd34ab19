/*
 * Draws one seed per deal and derives two decks from it, one for the cut and one for dealing.
 * newDeal queues the commitment, reveal queues the seed with the noted cuts, and takeNews hands
 * the queue over. The cutting flag set by beginGame and cleared by redeal decides whether cuts are
 * noted and whether the next deck belongs to the same deal. encode and decode carry the record
 * without its queue.
 */
#include "model/CheckableDeal.h"

#include "model/GameStateStage.h"
#include "model/HandIds.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <utility>

CheckableDeal::CheckableDeal() : m_seeds(&DealShuffle::freshSeed)
{
}

void CheckableDeal::newDeal()
{
    // Has to come first: the seed news is built from the number, seed and cuts that the next lines
    // replace. Before the first deal it does nothing, as m_revealed starts out true.
    reveal();
    ++m_number;
    m_seed = m_seeds();
    m_commitment = DealShuffle::commitment(m_seed);
    m_revealed = false;
    m_cuts.clear();
    m_spread.clear();
    m_news.push_back({News::Kind::Commitment, m_number, m_commitment, {}});
}

void CheckableDeal::reveal()
{
    if (m_revealed) {
        return;
    }
    m_revealed = true;
    m_cutting = false;
    m_news.push_back({News::Kind::Seed, m_number, m_seed, m_cuts});
}

void CheckableDeal::beginGame(RFBGameStateClass& game)
{
    newDeal();
    const DealShuffle::Deck cut = DealShuffle::deck(m_seed, DealShuffle::Use::Cut);
    if (RFBHandClass* deck = game.getHandByID(HAND_DECK)) {
        DealShuffle::lay(*deck, cut);
    }
    m_spread.assign(cut.begin(), cut.end());
    m_cutting = true;
}

void CheckableDeal::redeal(RFBGameStateClass& game)
{
    // Still cutting means beginGame has already committed to this seed, so the deal deck must come
    // from it too.
    if (!m_cutting) {
        newDeal();
    }
    m_cutting = false;
    if (RFBHandClass* deck = game.getHandByID(HAND_DECK)) {
        DealShuffle::lay(*deck, DealShuffle::deck(m_seed, DealShuffle::Use::Deal));
    }
}

void CheckableDeal::noteCuts(const RFBGameStateClass& game)
{
    if (!m_cutting) {
        return;
    }
    for (const RFBHandClass& seat : game.hands) {
        if (!seat.isPlayer) {
            continue;
        }
        for (const RfbCardClass& card : seat.cards) {
            // The place is looked up before the card is erased. With 9, 20, 33 spread, taking 20
            // notes place 1, and taking 33 next also notes place 1. Erasing also keeps a later
            // call from noting the same card again.
            auto at = std::find(m_spread.begin(), m_spread.end(), card.id);
            if (at != m_spread.end()) {
                m_cuts.push_back({seat.id, static_cast<int>(at - m_spread.begin())});
                m_spread.erase(at);
            }
        }
    }
}

bool CheckableDeal::committedAndOpen() const
{
    // A commitment still in the queue has not been told yet, so the deal does not count as
    // committed.
    const bool pending = std::any_of(m_news.begin(), m_news.end(), [this](const News& n) {
        return n.kind == News::Kind::Commitment && n.dealNumber == m_number;
    });
    return m_number > 0 && !m_revealed && !pending;
}

std::vector<CheckableDeal::News> CheckableDeal::takeNews(const RFBGameStateClass& game)
{
    const GameStateStage stage = game.getGameStage();
    if (stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER || stage == STAGE_OPPONENT_LEFT) {
        reveal();
    }
    // Leaves the queue empty, so each item is handed out once.
    return std::exchange(m_news, {});
}

void CheckableDeal::restore(const Stored& stored)
{
    m_number = stored.number;
    m_seed = stored.seed;
    // Worked out again from the seed, since the stored record does not hold it.
    m_commitment = DealShuffle::commitment(stored.seed);
    m_revealed = stored.revealed;
    m_cutting = stored.cutting;
    m_spread = stored.spread;
    m_cuts = stored.cuts;
    m_news.clear();
}

namespace {

constexpr unsigned char kStoredVersion = 1;

} // namespace

std::vector<unsigned char> CheckableDeal::encode(const Stored& stored)
{
    std::vector<unsigned char> bytes;
    const auto putInt = [&bytes](int value) {
        char four[4];
        WireBytes::putInt32(four, value);
        bytes.insert(bytes.end(), four, four + 4);
    };
    bytes.push_back(kStoredVersion);
    putInt(stored.number);
    bytes.insert(bytes.end(), stored.seed.begin(), stored.seed.end());
    bytes.push_back(stored.revealed ? 1 : 0);
    bytes.push_back(stored.cutting ? 1 : 0);
    // The loop below uses the same limit of 52, so the length byte matches the number of entries
    // written.
    bytes.push_back(static_cast<unsigned char>(std::min<std::size_t>(stored.spread.size(), 52)));
    for (std::size_t i = 0; i < std::min<std::size_t>(stored.spread.size(), 52); ++i) {
        bytes.push_back(static_cast<unsigned char>(stored.spread[i]));
    }
    bytes.push_back(static_cast<unsigned char>(std::min<std::size_t>(stored.cuts.size(), 52)));
    for (std::size_t i = 0; i < std::min<std::size_t>(stored.cuts.size(), 52); ++i) {
        putInt(stored.cuts[i].seatId);
        bytes.push_back(static_cast<unsigned char>(stored.cuts[i].place));
    }
    return bytes;
}

std::optional<CheckableDeal::Stored> CheckableDeal::decode(const std::vector<unsigned char>& bytes)
{
    std::size_t at = 0;
    // Reads never move past the end, so this subtraction cannot wrap below zero.
    const auto has = [&](std::size_t n) { return bytes.size() - at >= n; };
    const auto getInt = [&]() {
        const int value = WireBytes::getInt32(reinterpret_cast<const char*>(bytes.data() + at));
        at += 4;
        return value;
    };
    Stored stored;
    // Covers everything up to and including the spread's length byte, so the reads down to there
    // need no further check.
    if (!has(1 + 4 + DealShuffle::kSeedBytes + 3) || bytes[at++] != kStoredVersion) {
        return std::nullopt;
    }
    stored.number = getInt();
    std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + DealShuffle::kSeedBytes),
              stored.seed.begin());
    at += DealShuffle::kSeedBytes;
    stored.revealed = bytes[at++] != 0;
    stored.cutting = bytes[at++] != 0;
    const std::size_t spread = bytes[at++];
    // The extra byte is the length of the cuts, which follows the spread.
    if (spread > 52 || !has(spread + 1)) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < spread; ++i) {
        stored.spread.push_back(bytes[at++]);
    }
    const std::size_t cuts = bytes[at++];
    // Each cut takes five bytes: four for the seat id and one for the place.
    if (cuts > 52 || !has(5 * cuts)) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < cuts; ++i) {
        const int seatId = getInt();
        stored.cuts.push_back({seatId, bytes[at++]});
    }
    // Bytes left over mean this is not a whole record, so it is refused.
    if (at != bytes.size()) {
        return std::nullopt;
    }
    return stored;
}
