/*
 * Turns the successive states of a cribbage game into records by comparing each state with what
 * the last one left behind. observe() drives everything: it decides where games and deals begin
 * and end, then has the cards and the points of the deal under way brought up to date. m_lastStage
 * and m_scores carry the comparison from one call to the next, so states have to arrive in order.
 * Finished pieces go to the RecordKeeper as gameStarted, dealEnded and gameEnded.
 */
#include "server/RoomRecorder.h"

#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "util/SystemRandom.h"

#include <algorithm>

namespace {

// The seats' hands in the game's own order: seat 0 and seat 1.
std::vector<const RFBHandClass*> seatHands(const CribbageGameState& game)
{
    // The index in this list is the seat number used for scores, names and dealt cards. The
    // pointers reach into `game`, so they last no longer than its hands stay unchanged.
    std::vector<const RFBHandClass*> seats;
    for (const RFBHandClass& hand : game.hands) {
        if (hand.isPlayer) {
            seats.push_back(&hand);
        }
    }
    return seats;
}

bool contains(const std::vector<int>& cards, int id)
{
    return std::find(cards.begin(), cards.end(), id) != cards.end();
}

// Only ever adds, so a card that has left the pile stays known. Ids outside 1 to 52 are skipped,
// and a missing pile adds nothing.
void addUnseen(std::vector<int>& into, const RFBHandClass* pile)
{
    if (pile == nullptr) {
        return;
    }
    for (const RfbCardClass& card : pile->cards) {
        if (card.id >= 1 && card.id <= 52 && !contains(into, card.id)) {
            into.push_back(card.id);
        }
    }
}

bool isGameOver(GameStateStage stage)
{
    return stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER;
}

bool isBeforeTheDeal(GameStateStage stage)
{
    return stage == STAGE_NEW_GAME || stage == STAGE_CUT || stage == STAGE_CUT_DONE;
}

std::string freshUid()
{
    unsigned char bytes[8] = {};
    SystemRandom::fill(bytes, sizeof bytes);
    static const char* digits = "0123456789abcdef";
    std::string uid;
    for (unsigned char b : bytes) {
        // Two hex digits a byte, high half first: 167 gives 167 >> 4 = 10 and 167 & 15 = 7, so
        // "a7". Eight bytes make 16 digits.
        uid += digits[b >> 4];
        uid += digits[b & 15];
    }
    return uid;
}

} // namespace

void RoomRecorder::observe(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now)
{
    const GameStateStage stage = game.getGameStage();
    // Such a state leaves m_lastStage alone too, so the next full state is compared with the last
    // one that counted.
    if (seatHands(game).size() != GameRecord::kSeats || stage == STAGE_IDLE) {
        return;
    }
    if (stage == STAGE_OPPONENT_LEFT) {
        // Given up: what was kept stays, nothing more comes of this game.
        m_game.reset();
        m_deal.reset();
        m_lastStage = stage;
        return;
    }
    // A new game in the room: a game that ended, or one left before its end, is done with. Another
    // game at a friend's table begins straight at the deal, with no cut.
    if (m_game && ((m_game->over && !isGameOver(stage)) || (isBeforeTheDeal(stage) && !isBeforeTheDeal(m_lastStage)))) {
        m_game.reset();
        m_deal.reset();
    }
    // A room first seen when its game is already over gets no record. A game first seen midway
    // does, from its present scores on.
    if (!m_game && !isGameOver(stage)) {
        beginGame(game, seats, keeper, now);
    }
    // The ended game is kept until another begins, so repeated game-over states stop here and
    // gameEnded is sent once.
    if (!m_game || m_game->over) {
        m_lastStage = stage;
        return;
    }
    learnLateKeys(game, seats);
    // Discarding reached from any stage but itself or the deal means the deal state was not seen,
    // so the old deal is closed here instead.
    const bool newDeal = stage == STAGE_DISCARD && m_lastStage != STAGE_DISCARD && m_lastStage != STAGE_DEAL;
    if (m_deal && (stage == STAGE_DEAL || newDeal || isBeforeTheDeal(stage))) {
        // Counted before closing, so the last points land in the deal that earned them. m_scores
        // moves along, and the second count below finds nothing left to add.
        countPoints(game, stage);
        endDeal(game, seats, keeper, now);
    }
    if (!m_deal && stage == STAGE_DISCARD) {
        beginDeal(game);
    }
    // The cards go before the points, because the heels check in countPoints() needs the starter
    // that followCards() finds.
    if (m_deal) {
        followCards(game);
    }
    countPoints(game, stage);
    if (isGameOver(stage)) {
        if (m_deal) {
            endDeal(game, seats, keeper, now);
        }
        endGame(keeper, now);
    }
    // Set last: the steps above still read it as the stage before this one.
    m_lastStage = stage;
}

void RoomRecorder::beginGame(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now)
{
    Game g;
    g.uid = freshUid();
    GameStart start;
    start.uid = g.uid;
    const std::vector<const RFBHandClass*> hands = seatHands(game);
    bool people = true;
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const SeatPlayer player = seats(hands[i]->id);
        people = people && !player.computer;
        g.record.playerIds[i] = player.playerId;
        g.record.names[i] = player.name;
        start.pictures[i] = player.picture;
        // The scores at the start are the baseline, so points made before the recorder saw the
        // game are not credited to a deal.
        m_scores[i] = hands[i]->score;
    }
    g.betweenPeople = people;
    g.record.mode = people ? GameRecord::Mode::People : GameRecord::Mode::Computer;
    g.record.started = now;
    start.game = g.record;
    m_game = std::move(g);
    m_deal.reset();
    keeper.gameStarted(std::move(start));
}

void RoomRecorder::learnLateKeys(const CribbageGameState& game, const Seats& seats)
{
    // A person whose key was proved after they sat down (the app joins while its proof is on the
    // way) is still the game's player.
    const std::vector<const RFBHandClass*> hands = seatHands(game);
    for (std::size_t i = 0; i < hands.size(); ++i) {
        std::string& id = m_game->record.playerIds[i];
        // Only an empty id is filled in; one already known stays, whoever sits there now. The late
        // id reaches the keeper with the record endGame() sends.
        if (id.empty()) {
            const SeatPlayer player = seats(hands[i]->id);
            if (!player.computer && !player.playerId.empty()) {
                id = player.playerId;
            }
        }
    }
}

void RoomRecorder::beginDeal(const CribbageGameState& game)
{
    DealRecord deal;
    // Counted up first, so the first deal of a game is number 1.
    deal.dealNumber = ++m_game->deals;
    const std::vector<const RFBHandClass*> hands = seatHands(game);
    for (std::size_t i = 0; i < hands.size(); ++i) {
        if (hands[i]->id == game.getCribberId_()) {
            deal.dealerSeat = static_cast<int>(i);
        }
    }
    m_deal = std::move(deal);
    m_heelsCounted = false;
}

void RoomRecorder::noteSeed(const DealShuffle::Seed& seed)
{
    // A seed needs a deal to belong to, so it has to be noted after observe() has seen the discard
    // stage; one that comes earlier is dropped.
    if (!m_deal || m_deal->seed) {
        return;
    }
    const DealShuffle::Commitment commitment = DealShuffle::commitment(seed);
    m_deal->seed = std::vector<std::uint8_t>(seed.begin(), seed.end());
    m_deal->commitment = std::vector<std::uint8_t>(commitment.begin(), commitment.end());
}

// Looks in the cards dealt, not those still held, so it also finds the seat of a card already
// played. Gives -1 when neither seat was seen with it.
int RoomRecorder::seatHolding(int cardId) const
{
    for (int seat = 0; seat < DealRecord::kSeats; ++seat) {
        if (contains(m_deal->dealt[static_cast<std::size_t>(seat)], cardId)) {
            return seat;
        }
    }
    return -1;
}

void RoomRecorder::followCards(const CribbageGameState& game)
{
    DealRecord& deal = *m_deal;
    const GameStateStage stage = game.getGameStage();
    if (stage == STAGE_DISCARD || stage == STAGE_CRIB_FULL) {
        const std::vector<const RFBHandClass*> hands = seatHands(game);
        for (std::size_t i = 0; i < hands.size(); ++i) {
            addUnseen(deal.dealt[i], hands[i]);
        }
    }
    addUnseen(deal.crib, game.getHandByID(HAND_CRIB));
    // The comparison relies on the order of the stage enum. A starterId of 0 means not turned yet;
    // the starter is the last card of the deck pile once it is face up for all.
    if (deal.starterId == 0 && stage >= STAGE_START_CARD) {
        const RFBHandClass* deck = game.getHandByID(HAND_DECK);
        if (deck != nullptr && !deck->cards.empty() && deck->cards.back().faceUpPublic) {
            deal.starterId = deck->cards.back().id;
        }
    }
    // Cards on the table count as plays only once the starter is known. Each is added once, in the
    // pile's order, which keeps the order of play across states.
    if (const RFBHandClass* table = game.getHandByID(HAND_TABLE); table != nullptr && deal.starterId != 0) {
        for (const RfbCardClass& card : table->cards) {
            const bool laid = std::any_of(deal.pegging.begin(), deal.pegging.end(),
                                          [&](const PeggingPlay& play) { return play.cardId == card.id; });
            const int seat = seatHolding(card.id);
            if (!laid && seat >= 0) {
                deal.pegging.push_back({seat, card.id});
            }
        }
    }
}

void RoomRecorder::countPoints(const CribbageGameState& game, GameStateStage stage)
{
    // Points belong to the stage they were scored into; the stage that ends a game is named by
    // the one before it.
    const GameStateStage scoredIn = isGameOver(stage) ? m_lastStage : stage;
    Kind kind = Kind::Pegging;
    // A finished game hides the stage its last points came from, so the stage before tells: after
    // the pegging or the first hand, a hand was being counted; after the cribber's hand, the crib.
    if (isGameOver(stage) && (scoredIn == STAGE_PEGGING_DONE || scoredIn == STAGE_SHOW_HAND)) {
        kind = Kind::Hand;
    } else if (isGameOver(stage) && scoredIn == STAGE_SHOW_CRIBBER_HAND) {
        kind = Kind::Crib;
    } else if (!isGameOver(stage) && (stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND)) {
        kind = Kind::Hand;
    } else if (!isGameOver(stage) && stage == STAGE_SHOW_CRIB) {
        kind = Kind::Crib;
    }
    const std::vector<const RFBHandClass*> hands = seatHands(game);
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const int gained = hands[i]->score - m_scores[i];
        // Moved on even when no deal is open or the score fell, so the next gain is measured from
        // the present score. Going from 10 to 14 is a gain of 4.
        m_scores[i] = hands[i]->score;
        if (!m_deal || gained <= 0) {
            continue;
        }
        DealPoints& points = m_deal->points[i];
        int rest = gained;
        // His heels come with the move from the start card to the pegging.
        const bool heels = m_lastStage == STAGE_START_CARD && !m_heelsCounted &&
                           static_cast<int>(i) == m_deal->dealerSeat && RfbCardClass::getRankFromId(m_deal->starterId) == 11;
        if (heels) {
            // The dealer gets up to 2 for a jack as starter, once a deal. A gain of 3 in that step
            // splits into 2 for heels and 1 for pegging.
            points.heels = std::min(2, rest);
            rest -= points.heels;
            m_heelsCounted = true;
        }
        switch (kind) {
        case Kind::Hand:
            points.hand += rest;
            break;
        case Kind::Crib:
            points.crib += rest;
            break;
        default:
            points.pegging += rest;
            break;
        }
    }
}

void RoomRecorder::endDeal(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now)
{
    // Taken out and cleared before the check below, so no deal stays open even when its record is
    // dropped.
    DealRecord deal = std::move(*m_deal);
    m_deal.reset();
    if (!m_game->betweenPeople) {
        return;
    }
    // Right only because observe() has called countPoints() before it gets here.
    deal.scoresAfter = m_scores;
    DealEnd end;
    end.gameUid = m_game->uid;
    end.deal = std::move(deal);
    end.ended = now;
    for (const RFBHandClass* hand : seatHands(game)) {
        const SeatPlayer player = seats(hand->id);
        // Needs both a live connection and a proved id, as the seats stand now and not as they
        // stood when the game began.
        if (player.clientId != 0 && !player.playerId.empty()) {
            end.announceTo.push_back({player.clientId, player.playerId});
        }
    }
    keeper.dealEnded(std::move(end));
}

void RoomRecorder::endGame(RecordKeeper& keeper, std::time_t now)
{
    Game& g = *m_game;
    g.over = true;
    g.record.scores = m_scores;
    // Equal scores give -1, no winner; 121 to 98 gives seat 0.
    g.record.winnerSeat = m_scores[0] == m_scores[1] ? -1 : (m_scores[0] > m_scores[1] ? 0 : 1);
    g.record.ended = now;
    keeper.gameEnded({g.uid, g.record});
}
