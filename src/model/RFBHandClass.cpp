/*
 * Holds one pile or seat as an ordered list of cards, whose back is the top, together with its
 * status fields, and encodes it as a fixed header followed by the cards. Lookups go by card id and
 * take the first match. count mirrors the size of cards and is what the encoder writes, so every
 * change to the list has to refresh it.
 */
#include "model/RFBHandClass.h"

#include "util/Random.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <cstdint>

void RFBHandClass::clear()
{
    cards.clear();
    count = 0;
}

void RFBHandClass::addCard(const RfbCardClass& card)
{
    cards.push_back(card);
    count = static_cast<int>(cards.size());
}

RfbCardClass RFBHandClass::addCard(int cardId)
{
    RfbCardClass card(cardId);
    addCard(card);
    // The caller gets a copy; changes to it don't reach the card in the hand.
    return card;
}

void RFBHandClass::removeCard(int cardId)
{
    auto it = std::find_if(cards.begin(), cards.end(), [cardId](const RfbCardClass& c) { return c.id == cardId; });
    // A card that isn't here is ignored, so callers that need to know must ask isCardIdInHand
    // first.
    if (it == cards.end())
        return;
    cards.erase(it);
    count = static_cast<int>(cards.size());
}

RfbCardClass* RFBHandClass::getCardByID(int cardId)
{
    for (RfbCardClass& c : cards)
        if (c.id == cardId)
            return &c;
    return nullptr;
}

bool RFBHandClass::isCardIdInHand(int cardId) const
{
    return std::any_of(cards.begin(), cards.end(), [cardId](const RfbCardClass& c) { return c.id == cardId; });
}

RfbCardClass RFBHandClass::getTopCard() const
{
    // The hand must not be empty, since back() of an empty vector is undefined.
    return cards.back();
}

RfbCardClass RFBHandClass::getAnyCard() const
{
    // An empty hand yields a card with id 0, outside the deck's 1-52; this also keeps the
    // remainder below from dividing by zero.
    if (cards.empty())
        return RfbCardClass(0);
    return cards[static_cast<size_t>(Random::next() % static_cast<long>(cards.size()))];
}

int RFBHandClass::getNumCards() const
{
    return static_cast<int>(cards.size());
}

int RFBHandClass::getNumOfCardsWithRank(int r) const
{
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [r](const RfbCardClass& c) { return c.getRank() == r; }));
}

int RFBHandClass::getSum10() const
{
    int sum = 0;
    for (const RfbCardClass& c : cards)
        sum += c.getRank10();
    return sum;
}

void RFBHandClass::setFaceUpForOwner(int cardId, bool v)
{
    if (RfbCardClass* c = getCardByID(cardId))
        c->faceUpOwner = v;
}

void RFBHandClass::setFaceUpForPublic(int cardId, bool v)
{
    if (RfbCardClass* c = getCardByID(cardId))
        c->faceUpPublic = v;
}

int RFBHandClass::getInBuff(char* buf, int len) const
{
    auto* out = reinterpret_cast<unsigned char*>(buf);
    WireBytes::putInt32(buf, count);
    WireBytes::putInt32(buf + 4, id);
    WireBytes::putUInt16(buf + 8, textId);
    WireBytes::putUInt16(buf + 10, score);
    out[12] = isPlayer ? 1 : 0;
    out[13] = isBot ? 1 : 0;
    out[14] = ok ? 1 : 0;
    int pos = HEADER_SIZE;
    for (const RfbCardClass& c : cards)
        pos += c.getInBuff(buf + pos, len - pos);
    return pos;
}

int RFBHandClass::parseFromBuff(char* buf, int len)
{
    if (len < HEADER_SIZE)
        return -1;
    const auto* in = reinterpret_cast<const unsigned char*>(buf);
    const std::int32_t declared = WireBytes::getInt32(buf);
    // A negative count is read as no cards. The 64-bit type keeps the size product below from
    // overflowing when the declared count is near the 32-bit limit.
    const std::int64_t n = declared > 0 ? declared : 0;
    // Checked before anything is reserved, so the memory asked for is bounded by the bytes really
    // present.
    if (HEADER_SIZE + RfbCardClass::ENCODED_SIZE * n > len)
        return -1;

    // Filled aside and moved into place at the end, so a rejected hand leaves this object
    // unchanged.
    RFBHandClass parsed;
    parsed.id = WireBytes::getInt32(buf + 4);
    parsed.textId = WireBytes::getUInt16(buf + 8);
    parsed.score = WireBytes::getUInt16(buf + 10);
    parsed.isPlayer = in[12] != 0;
    parsed.isBot = in[13] != 0;
    parsed.ok = in[14] != 0;
    parsed.cards.reserve(static_cast<size_t>(n));
    int pos = HEADER_SIZE;
    for (std::int64_t i = 0; i < n; ++i) {
        RfbCardClass card;
        pos += card.parseFromBuff(buf + pos, len - pos);
        parsed.cards.push_back(card);
    }
    parsed.count = static_cast<int>(parsed.cards.size());
    *this = std::move(parsed);
    return pos;
}
