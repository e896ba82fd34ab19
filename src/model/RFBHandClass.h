#pragma once

#include "model/RfbCardClass.h"

#include <vector>

// An ordered pile of cards (oldest first, the last card is the top) with an id, seat flags, an OK
// flag, a text id and a score. The deck, the crib, the table, the waste, every seat's hand and every
// score line is one of these.
class RFBHandClass {
public:
    static constexpr int HEADER_SIZE = 15;

    void clear();
    void addCard(const RfbCardClass& card);
    // Appends a fresh card (colour 1, face down to the public, face up to the owner) and returns it.
    RfbCardClass addCard(int cardId);
    void removeCard(int cardId);
    RfbCardClass* getCardByID(int cardId);
    bool isCardIdInHand(int cardId) const;
    // Only for a non-empty hand.
    RfbCardClass getTopCard() const;
    // A random card; the id-0 card when the hand is empty.
    RfbCardClass getAnyCard() const;
    int getNumCards() const;
    int getNumOfCardsWithRank(int r) const;
    int getSum10() const;
    void setFaceUpForOwner(int cardId, bool v);
    void setFaceUpForPublic(int cardId, bool v);

    void setHandId(int v) { id = v; }
    int getId() const { return id; }
    void setIsPlayer(bool v) { isPlayer = v; }
    bool IsPlayer() const { return isPlayer; }
    void setIsBot(bool v) { isBot = v; }
    bool IsBot() const { return isBot; }

    // Writes 15 + 4 x count bytes; the caller provides the room.
    int getInBuff(char* buf, int len) const;
    // Replaces the hand with the encoded one and returns the bytes consumed, or -1 (hand unchanged)
    // when the record runs past len.
    int parseFromBuff(char* buf, int len);

    bool operator==(const RFBHandClass&) const = default;

    int count = 0;
    int id = 0;
    bool isPlayer = false;
    bool isBot = false;
    bool ok = true;
    int textId = 0;
    int score = 0;
    std::vector<RfbCardClass> cards;
};
