#pragma once

#include "model/GameStateStage.h"
#include "model/HandIds.h"
#include "model/RFBHandClass.h"

#include <vector>

// The whole game of one table: stage, turn, dealer, the piles and seats, the seats' hands saved at
// the start card, and the score lines of the latest scoring. Sent whole after every change.
class RFBGameStateClass {
public:
    static constexpr int HEADER_SIZE = 23;
    // The message type byte that opens the encoding.
    static constexpr int MESSAGE_TYPE = 13;

    // Stage 2, a shuffled deck and the three empty piles.
    RFBGameStateClass();
    virtual ~RFBGameStateClass() = default;
    RFBGameStateClass(const RFBGameStateClass&) = default;
    RFBGameStateClass& operator=(const RFBGameStateClass&) = default;
    RFBGameStateClass(RFBGameStateClass&&) = default;
    RFBGameStateClass& operator=(RFBGameStateClass&&) = default;

    void addHand(const RFBHandClass& hand);
    void addOldHand(const RFBHandClass& hand);
    void addScoreHand(const RFBHandClass& hand);
    void clearScoreHands();
    void savePlayerHands();
    void createNewHandWithId(int id, bool isPlayer, bool isBot);
    // The first hand of `hands` with that id, or null. The pointer is valid until `hands` changes.
    RFBHandClass* getHandByID(int id);
    const RFBHandClass* getHandByID(int id) const;
    // The id of the first hand holding the card, or 0.
    int getHandIdHavingCard(int cardId) const;
    void MoveCard(int cardId, int toHandId, bool faceUpPublic, bool faceUpOwner);
    void MoveCard(int cardId, int fromHandId, int toHandId, bool faceUpPublic, bool faceUpOwner);
    void setOkForHand(int id, bool v);
    void setOkForAll(bool v);
    void setStatusGameOver();
    static void initializeHandWithFullDeck(RFBHandClass* hand, bool shuffle);

    GameStateStage getGameStage() const { return stage; }
    void setGameStage(GameStateStage s) { stage = s; }
    int getCribberId_() const { return cribberId; }
    void setCribberId_(int v) { cribberId = v; }
    int getCurrentTurnPlayerId() const { return currentTurnPlayerId; }
    void setCurrentTurnPlayerId(int v) { currentTurnPlayerId = v; }

    // Writes 23 + the length field bytes; callers encode into a 10000-byte buffer.
    int getInBuff(char* buf, int len) const;
    // Replaces the record (all but lastThrowerId) with the encoded one and returns the bytes consumed,
    // or -1 (record unchanged) when the record runs past len.
    int parseFromBuff(char* buf, int len);
    // "hand id:" and each hand's id, a line each on standard output, at the debug level only.
    void debugPrint() const;

    int numHands = 0;
    int numOldHands = 0;
    int numScoreHands = 0;
    GameStateStage stage = STAGE_NEW_GAME;
    int currentTurnPlayerId = -1;
    // Not on the wire: the seat that laid the latest table card, owed the last-card point.
    int lastThrowerId = -1;
    int cribberId = -1;
    std::vector<RFBHandClass> hands;
    std::vector<RFBHandClass> oldHands;
    std::vector<RFBHandClass> scoreHands;

private:
    RFBHandClass* findHandHoldingCard(int cardId);
    static void placeCard(RFBHandClass& from, RFBHandClass& to, int cardId, bool faceUpPublic, bool faceUpOwner);
};
