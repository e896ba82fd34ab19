/*
 * Works out rank, count value and suit from a card id by arithmetic, and packs a card into four
 * bytes and back. The getters go by the id and not by the stored rank, so a parsed card whose rank
 * byte disagrees still answers by its id.
 */
#include "model/RfbCardClass.h"

int rank13(int id)
{
    // A king's id divides evenly: 26 leaves 0 and becomes 13, while 27 leaves 1, an ace.
    int r = id % 13;
    return r == 0 ? 13 : r;
}

int rank10(int id)
{
    int r = rank13(id);
    return r > 10 ? 10 : r;
}

RfbCardClass::RfbCardClass(int cardId) : rank(rank13(cardId)), id(cardId) {}

int RfbCardClass::getRank() const { return rank13(id); }

int RfbCardClass::getRank10() const { return rank10(id); }

// Taking 1 off first keeps each king in its own suit: 13 gives 0, 14 gives 1.
int RfbCardClass::getSuit() const { return (id - 1) / 13; }

int RfbCardClass::getRankFromId(int cardId) { return rank13(cardId); }

int RfbCardClass::getRank10FromId(int cardId) { return rank10(cardId); }

int RfbCardClass::getInBuff(char* buf, int) const
{
    auto* out = reinterpret_cast<unsigned char*>(buf);
    out[0] = static_cast<unsigned char>(color & 0xFF);
    out[1] = static_cast<unsigned char>(rank & 0xFF);
    out[2] = static_cast<unsigned char>(id & 0xFF);
    // Bit 0 is the public flag and bit 1 the owner's, so a card only its owner sees packs as 2.
    out[3] = static_cast<unsigned char>((faceUpPublic ? 1 : 0) | (faceUpOwner ? 2 : 0));
    return ENCODED_SIZE;
}

int RfbCardClass::parseFromBuff(char* buf, int len)
{
    if (len < ENCODED_SIZE)
        return -1;
    const auto* in = reinterpret_cast<const unsigned char*>(buf);
    color = static_cast<rfbCardColor>(in[0]);
    rank = in[1];
    id = in[2];
    faceUpPublic = (in[3] & 1) != 0;
    faceUpOwner = (in[3] & 2) != 0;
    return ENCODED_SIZE;
}

bool cardRankComparator(RfbCardClass a, RfbCardClass b)
{
    return a.getRank() < b.getRank();
}
