/*
 * Keeps the state of one game as lists of hands and converts it to and from a byte record. Piles
 * and seats are both entries in hands, found by id with a linear search, and a card changes place
 * by leaving one entry and joining another. oldHands and scoreHands are separate copies that card
 * moves don't touch. The encoder and the parser must agree on the header offsets and on the order
 * of the three lists.
 */
#include "model/RFBGameStateClass.h"

#include "util/Random.h"
#include "util/ServerLog.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace {

// Parses n hands one after another into out; the position after them, or -1 when one runs past len.
int parseHands(char* buf, int pos, int len, int n, std::vector<RFBHandClass>& out)
{
    // n comes from the record, so the reservation is capped by how many hand headers the remaining
    // bytes could hold; a large count in a short record reserves little.
    out.reserve(static_cast<size_t>(std::min(n, (len - pos) / RFBHandClass::HEADER_SIZE + 1)));
    for (int i = 0; i < n; ++i) {
        RFBHandClass hand;
        int used = hand.parseFromBuff(buf + pos, len - pos);
        if (used < 0)
            return -1;
        pos += used;
        out.push_back(std::move(hand));
    }
    return pos;
}

}

RFBGameStateClass::RFBGameStateClass()
{
    RFBHandClass deck;
    deck.setHandId(HAND_DECK);
    initializeHandWithFullDeck(&deck, true);
    addHand(deck);
    // These follow the deck in hands, and the encoder writes hands in this order, so the piles
    // come before any seat added later.
    for (int id : {HAND_CRIB, HAND_TABLE, HAND_WASTE})
        createNewHandWithId(id, false, false);
}

void RFBGameStateClass::addHand(const RFBHandClass& hand)
{
    hands.push_back(hand);
    numHands = static_cast<int>(hands.size());
}

void RFBGameStateClass::addOldHand(const RFBHandClass& hand)
{
    oldHands.push_back(hand);
    numOldHands = static_cast<int>(oldHands.size());
}

void RFBGameStateClass::addScoreHand(const RFBHandClass& hand)
{
    scoreHands.push_back(hand);
    numScoreHands = static_cast<int>(scoreHands.size());
}

void RFBGameStateClass::clearScoreHands()
{
    scoreHands.clear();
    numScoreHands = 0;
}

void RFBGameStateClass::savePlayerHands()
{
    // The saved hands are replaced, not extended, and they are copies: cards laid afterwards leave
    // them as they were. Piles are skipped because only seats carry isPlayer.
    oldHands.clear();
    for (const RFBHandClass& h : hands)
        if (h.isPlayer)
            oldHands.push_back(h);
    numOldHands = static_cast<int>(oldHands.size());
}

void RFBGameStateClass::createNewHandWithId(int id, bool isPlayer, bool isBot)
{
    RFBHandClass hand;
    hand.id = id;
    hand.isPlayer = isPlayer;
    hand.isBot = isBot;
    addHand(hand);
}

RFBHandClass* RFBGameStateClass::getHandByID(int id)
{
    for (RFBHandClass& h : hands)
        if (h.id == id)
            return &h;
    return nullptr;
}

const RFBHandClass* RFBGameStateClass::getHandByID(int id) const
{
    for (const RFBHandClass& h : hands)
        if (h.id == id)
            return &h;
    return nullptr;
}

int RFBGameStateClass::getHandIdHavingCard(int cardId) const
{
    for (const RFBHandClass& h : hands)
        if (h.isCardIdInHand(cardId))
            return h.id;
    return 0;
}

RFBHandClass* RFBGameStateClass::findHandHoldingCard(int cardId)
{
    for (RFBHandClass& h : hands)
        if (h.isCardIdInHand(cardId))
            return &h;
    return nullptr;
}

void RFBGameStateClass::placeCard(RFBHandClass& from, RFBHandClass& to, int cardId, bool faceUpPublic, bool faceUpOwner)
{
    // The card is rebuilt from its id at the destination, so nothing of the old object is carried
    // over and both face-up flags have to be set again. Within a single hand, this moves the card
    // to the end.
    from.removeCard(cardId);
    to.addCard(cardId);
    RfbCardClass& moved = to.cards.back();
    moved.faceUpOwner = faceUpOwner;
    moved.faceUpPublic = faceUpPublic;
}

// The holder is looked up by the card itself rather than by its id, so a card that no hand holds
// can never be conjured into the destination through a hand that happens to carry id 0.
void RFBGameStateClass::MoveCard(int cardId, int toHandId, bool faceUpPublic, bool faceUpOwner)
{
    RFBHandClass* from = findHandHoldingCard(cardId);
    RFBHandClass* to = getHandByID(toHandId);
    // An unheld card or an unknown destination leaves every hand as it was.
    if (!from || !to)
        return;
    placeCard(*from, *to, cardId, faceUpPublic, faceUpOwner);
}

void RFBGameStateClass::MoveCard(int cardId, int fromHandId, int toHandId, bool faceUpPublic, bool faceUpOwner)
{
    RFBHandClass* from = getHandByID(fromHandId);
    RFBHandClass* to = getHandByID(toHandId);
    // The named hand must really hold the card: removeCard ignores a card it can't find, so
    // without this test placeCard would still add it to the destination and the game would have it
    // twice.
    if (!from || !to || !from->isCardIdInHand(cardId))
        return;
    placeCard(*from, *to, cardId, faceUpPublic, faceUpOwner);
}

void RFBGameStateClass::setOkForHand(int id, bool v)
{
    if (RFBHandClass* h = getHandByID(id))
        h->ok = v;
}

void RFBGameStateClass::setOkForAll(bool v)
{
    for (RFBHandClass& h : hands)
        h.ok = v;
}

void RFBGameStateClass::setStatusGameOver()
{
    // 14 is TEXT_GAME_OVER; the piles keep their text ids.
    for (RFBHandClass& h : hands)
        if (h.isPlayer)
            h.textId = 14;
}

void RFBGameStateClass::initializeHandWithFullDeck(RFBHandClass* hand, bool shuffle)
{
    if (!hand)
        return;
    // Whatever the hand held is dropped first, so it ends with exactly the 52 ids, each once.
    hand->clear();
    std::vector<RfbCardClass> ordered;
    ordered.reserve(52);
    for (int id = 1; id <= 52; ++id) {
        RfbCardClass card(id);
        card.color = (id % 2 == 1) ? RFB_CARD_COLOR_ODD : RFB_CARD_COLOR_EVEN;
        card.faceUpPublic = false;
        card.faceUpOwner = false;
        ordered.push_back(card);
    }
    if (!shuffle) {
        for (const RfbCardClass& c : ordered)
            hand->addCard(c);
        return;
    }
    // n stays equal to the number of cards left in ordered, since each drawn card is erased, so
    // the remainder is taken over just the undrawn ones. The last card drawn ends up on top, as
    // getTopCard reads the back.
    for (long n = 52; n >= 1; --n) {
        auto index = static_cast<size_t>(Random::next() % n);
        hand->addCard(ordered[index]);
        ordered.erase(ordered.begin() + static_cast<long>(index));
    }
}

int RFBGameStateClass::getInBuff(char* buf, int len) const
{
    auto* out = reinterpret_cast<unsigned char*>(buf);
    // The hands are written first, behind a gap for the header, because the length field needs the
    // final position. It counts the bytes after the header only.
    int pos = HEADER_SIZE;
    for (const auto* list : {&hands, &oldHands, &scoreHands})
        for (const RFBHandClass& h : *list)
            pos += h.getInBuff(buf + pos, len - pos);
    out[0] = MESSAGE_TYPE;
    out[1] = out[2] = out[3] = 0;
    WireBytes::putInt32(buf + 4, pos - HEADER_SIZE);
    WireBytes::putInt32(buf + 8, currentTurnPlayerId);
    WireBytes::putInt32(buf + 12, cribberId);
    // The counts come from these fields, not from the vectors, so they must match the vector sizes
    // or a parser will split the lists in the wrong places. The add and clear methods keep them
    // equal; code that changes a vector directly must do so too.
    WireBytes::putUInt16(buf + 16, numHands);
    WireBytes::putUInt16(buf + 18, numOldHands);
    WireBytes::putUInt16(buf + 20, numScoreHands);
    out[22] = static_cast<unsigned char>(stage & 0xFF);
    return pos;
}

int RFBGameStateClass::parseFromBuff(char* buf, int len)
{
    if (len < HEADER_SIZE)
        return -1;
    const auto* in = reinterpret_cast<const unsigned char*>(buf);
    const int nHands = WireBytes::getUInt16(buf + 16);
    const int nOld = WireBytes::getUInt16(buf + 18);
    const int nScore = WireBytes::getUInt16(buf + 20);

    // All three lists are parsed into locals, and members are assigned only once every hand has
    // fitted; a record cut off in its last hand therefore changes nothing. Each list starts where
    // the one before it ended.
    std::vector<RFBHandClass> newHands, newOld, newScore;
    int pos = parseHands(buf, HEADER_SIZE, len, nHands, newHands);
    if (pos >= 0)
        pos = parseHands(buf, pos, len, nOld, newOld);
    if (pos >= 0)
        pos = parseHands(buf, pos, len, nScore, newScore);
    if (pos < 0)
        return -1;

    currentTurnPlayerId = WireBytes::getInt32(buf + 8);
    cribberId = WireBytes::getInt32(buf + 12);
    stage = static_cast<GameStateStage>(in[22]);
    hands = std::move(newHands);
    oldHands = std::move(newOld);
    scoreHands = std::move(newScore);
    numHands = nHands;
    numOldHands = nOld;
    numScoreHands = nScore;
    return pos;
}

void RFBGameStateClass::debugPrint() const
{
    // A trace of the debug level, like the server's.
    if (!ServerLog::enabled(LOGLEVEL_DEBUG)) {
        return;
    }
    for (const RFBHandClass& h : hands)
        std::cout << "hand id:" << h.id << std::endl;
}
