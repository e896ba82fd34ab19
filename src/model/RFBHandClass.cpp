#include "model/RFBHandClass.h"

#include "util/Random.h"

#include <algorithm>
#include <cstdint>

namespace {

void putInt32(unsigned char* out, std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

void putUInt16(unsigned char* out, int v)
{
    out[0] = static_cast<unsigned char>(v & 0xFF);
    out[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

std::int32_t getInt32(const unsigned char* in)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

int getUInt16(const unsigned char* in)
{
    return in[0] | (in[1] << 8);
}

}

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
    return card;
}

void RFBHandClass::removeCard(int cardId)
{
    auto it = std::find_if(cards.begin(), cards.end(), [cardId](const RfbCardClass& c) { return c.id == cardId; });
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
    return cards.back();
}

RfbCardClass RFBHandClass::getAnyCard() const
{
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
    putInt32(out, count);
    putInt32(out + 4, id);
    putUInt16(out + 8, textId);
    putUInt16(out + 10, score);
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
    const std::int32_t declared = getInt32(in);
    const std::int64_t n = declared > 0 ? declared : 0;
    if (HEADER_SIZE + RfbCardClass::ENCODED_SIZE * n > len)
        return -1;

    RFBHandClass parsed;
    parsed.id = getInt32(in + 4);
    parsed.textId = getUInt16(in + 8);
    parsed.score = getUInt16(in + 10);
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
