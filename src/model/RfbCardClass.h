#pragma once

// The colour code carried with every card. The full deck gives 1 to odd ids and 3 to even ids;
// no rule reads it. The fixed underlying type keeps any byte read from the wire a valid value.
enum rfbCardColor : int {
    RFB_CARD_COLOR_ODD = 1,
    RFB_CARD_COLOR_EVEN = 3,
};

// Rank 1-13 of a card id (1 ace, 11 jack, 13 king); id 0 computes as 13.
int rank13(int id);
// Count value of a card id: the rank, capped at 10.
int rank10(int id);

// One card, named by its id 1-52: 1-13 diamonds, 14-26 hearts, 27-39 clubs, 40-52 spades, ace to king.
class RfbCardClass {
public:
    static constexpr int ENCODED_SIZE = 4;

    explicit RfbCardClass(int id = 0);

    int getRank() const;
    int getRank10() const;
    // Suit number 0-3: diamonds, hearts, clubs, spades.
    int getSuit() const;
    static int getRankFromId(int id);
    static int getRank10FromId(int id);

    void setColor(rfbCardColor c) { color = c; }
    rfbCardColor getColor() const { return color; }
    void setFaceUpPublic(bool v) { faceUpPublic = v; }
    bool getFaceUpPublic() const { return faceUpPublic; }
    void setFaceUpOwner(bool v) { faceUpOwner = v; }
    bool getFaceUpOwner() const { return faceUpOwner; }

    // Writes the 4-byte encoding; the caller provides the room. Returns 4.
    int getInBuff(char* buf, int len) const;
    // Reads 4 bytes. Returns 4, or -1 (card unchanged) when fewer than 4 bytes are given.
    int parseFromBuff(char* buf, int len);

    bool operator==(const RfbCardClass&) const = default;

    rfbCardColor color = RFB_CARD_COLOR_ODD;
    int rank = 13;
    bool faceUpPublic = false;
    bool faceUpOwner = true;
    int id = 0;
};

// Orders cards by rank, ace lowest; used with a stable sort so equal ranks keep their order.
bool cardRankComparator(RfbCardClass a, RfbCardClass b);
