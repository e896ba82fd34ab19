/*
 * Watches the states of a game as the client receives them and builds from them the records of the
 * game and its deals. Points are found by comparing each hand's score with the last one seen, and
 * cards are collected as they become visible. onState() drives it all: it settles the seats, then
 * the limits of game and deal, then lets addPoints() and observeDeal() fill the deal under way.
 * m_gameId is set while a stored game is followed, and m_deal while a deal is being watched. A
 * deal is saved when the crib's show is over or the game ends.
 */
#include "app/GameRecorder.h"

#include "model/HandIds.h"
#include "model/RFBGameStateClass.h"
#include "screens/GameView.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

bool contains(const std::vector<int>& cards, int id)
{
    return std::find(cards.begin(), cards.end(), id) != cards.end();
}

// The ids of a pile's cards that this client can see; with `publicOnly`, of those face up to all.
std::vector<int> seenIds(const RFBHandClass& hand, bool publicOnly)
{
    std::vector<int> ids;
    for (const RfbCardClass& card : hand.cards) {
        if (card.id != 0 && (!publicOnly || card.faceUpPublic)) {
            ids.push_back(card.id);
        }
    }
    return ids;
}

bool isNewGameStage(GameStateStage stage)
{
    return stage == STAGE_NEW_GAME || stage == STAGE_CUT || stage == STAGE_CUT_DONE;
}

bool isGameOverStage(GameStateStage stage)
{
    return stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER;
}

// From the turned start card to the crib's show, the deck's top card is the starter.
bool starterShows(GameStateStage stage)
{
    return stage >= STAGE_START_CARD && stage <= STAGE_GAME_OVER;
}

constexpr int kJack = 11;
constexpr int kHeels = 2;

}  // namespace

GameRecorder::GameRecorder(AppRecords& records, OnlineCheck online) : m_records(records), m_online(std::move(online))
{
}

void GameRecorder::gameViewChanged(const GameView& view, Change change)
{
    if (change == Change::State && view.hasState) {
        onState(view);
    }
}

// Gives -1 for an id that belongs to neither seat, so callers must check it before using it as an
// index.
int GameRecorder::seatOfId(int handId) const
{
    return handId == m_seatIds[1] ? 1 : handId == m_seatIds[0] ? 0 : -1;
}

// A seat is the place of a player's hand in the state's order: with hands 7 and 12 and this client
// being 12, the player has seat 1. Unless there are exactly two players and this client is one of
// them, the state is refused and the seats stay as they were.
bool GameRecorder::findSeats(const RFBGameStateClass& state, int myId)
{
    std::vector<int> ids;
    for (const RFBHandClass& hand : state.hands) {
        if (hand.isPlayer) {
            ids.push_back(hand.id);
        }
    }
    if (ids.size() != 2 || (ids[0] != myId && ids[1] != myId)) {
        return false;
    }
    const std::array<int, 2> seats{ids[0], ids[1]};
    if (m_haveSeats && seats != m_seatIds) {
        // Another table (the seat was lost): what was under way stays as it was kept.
        m_gameId.reset();
        m_deal.reset();
        m_gameOver = false;
    }
    m_seatIds = seats;
    m_mySeat = ids[1] == myId ? 1 : 0;
    m_haveSeats = true;
    return true;
}

void GameRecorder::onState(const GameView& view)
{
    const RFBGameStateClass& state = view.state;
    const GameStateStage stage = state.getGameStage();
    if (!findSeats(state, view.myClientId)) {
        return;
    }
    // Another game at a friend's table begins straight at the deal, with no cut.
    if (isNewGameStage(stage) || (m_gameOver && !isGameOverStage(stage))) {
        m_gameId.reset();
        m_deal.reset();
        m_gameOver = false;
    }
    if (m_deal) {
        // Points go first: addPoints() writes into m_deal, which finishDeal() gives up, and the
        // scores stored with the deal are the ones it brings up to date.
        addPoints(state);
        // The state after the crib's show belongs to the next deal (its dealer has changed).
        if (m_lastStage == STAGE_SHOW_CRIB && stage != STAGE_SHOW_CRIB) {
            finishDeal();
        } else {
            observeDeal(state);
        }
    }
    // m_gameOver lets the end be handled once, however many states with a game-over stage follow.
    if (isGameOverStage(stage) && m_gameId && !m_gameOver) {
        // A game that ended right after the crib's show had its deal saved above, so there is none
        // left here.
        if (m_deal) {
            finishDeal();
        }
        finishGame(state);
    }
    // A deal is followed only from its start, so a client that joins during the pegging records
    // nothing until the next one. When the game could not be stored, m_gameId stays empty and the
    // next state of these stages tries again.
    if ((stage == STAGE_DEAL || stage == STAGE_DISCARD) && !m_deal && !m_gameOver) {
        if (!m_gameId) {
            startGame(view);
        }
        if (m_gameId) {
            startDeal(state);
            observeDeal(state);
        }
    }
    // Must come last, since the test for the end of the crib's show compares with the state
    // before.
    m_lastStage = stage;
}

void GameRecorder::startGame(const GameView& view)
{
    const RFBGameStateClass& state = view.state;
    m_game = GameRecord{};
    m_game.mode = GameRecord::Mode::People;
    for (int seat = 0; seat < 2; ++seat) {
        const RFBHandClass* hand = state.getHandByID(m_seatIds[static_cast<std::size_t>(seat)]);
        if (hand != nullptr && hand->isBot) {
            m_game.mode = GameRecord::Mode::Computer;
        }
        std::string name;
        for (const RfbClientInfo& client : view.clients.clients) {
            if (client.clientId == m_seatIds[static_cast<std::size_t>(seat)]) {
                // The name is read no further than its array, so one that fills it without a
                // terminator does no harm.
                name.assign(client.name, strnlen(client.name, sizeof client.name));
            }
        }
        if (name.empty()) {
            name = seat == m_mySeat ? "You" : hand != nullptr && hand->isBot ? "Computer" : "Opponent";
        }
        m_game.names[static_cast<std::size_t>(seat)] = name;
        // The scores found here are the base for later differences: if recording starts at 45, a
        // score of 47 counts as 2 points, not 47.
        m_lastScores[static_cast<std::size_t>(seat)] = hand != nullptr ? hand->score : 0;
        m_game.scores[static_cast<std::size_t>(seat)] = m_lastScores[static_cast<std::size_t>(seat)];
    }
    m_game.started = Clock::now();
    m_game.ended = m_game.started;
    AppGame game;
    game.game = m_game;
    game.mySeat = m_mySeat;
    game.online = m_online && m_online();
    m_gameId = m_records.startGame(game);
    m_dealsInGame = 0;
}

void GameRecorder::startDeal(const RFBGameStateClass& state)
{
    m_deal = DealRecord{};
    m_deal->dealNumber = ++m_dealsInGame;
    // A dealer who is not yet known is put down as seat 0; observeDeal() corrects it once the id
    // matches a seat.
    m_deal->dealerSeat = std::max(0, seatOfId(state.getCribberId_()));
    m_kept = {};
    m_kind = Kind::Pegging;
}

// Tells whether the state is a show, of which kind, and whose four cards lie open. It gives
// nothing during the other stages, and for a game that ended outside a show.
std::optional<GameRecorder::Show> GameRecorder::showIn(const RFBGameStateClass& state) const
{
    const GameStateStage stage = state.getGameStage();
    if (!isShowStage(stage) && !isGameOverStage(stage)) {
        return std::nullopt;
    }
    Show show{Kind::Hand, {}};
    for (int seat = 0; seat < 2; ++seat) {
        const RFBHandClass* hand = state.getHandByID(m_seatIds[static_cast<std::size_t>(seat)]);
        // A hand counts as shown when it has exactly four cards, each face up to all; one with the
        // crib added to it does not.
        if (hand != nullptr && hand->cards.size() == 4 && seenIds(*hand, true).size() == 4) {
            show.handsShown.push_back(seat);
        }
    }
    // The crib is shown in the dealer's hand, face up after the dealer's own four.
    const RFBHandClass* dealer = state.getHandByID(state.getCribberId_());
    const bool cribShown = stage == STAGE_SHOW_CRIB || (dealer != nullptr && dealer->cards.size() == 8);
    if (cribShown) {
        show.kind = Kind::Crib;
    } else if (!isShowStage(stage)) {
        // A game that ended elsewhere than in a show: the shows lay the hands face up on an
        // empty table.
        const RFBHandClass* table = state.getHandByID(HAND_TABLE);
        const RFBHandClass* waste = state.getHandByID(HAND_WASTE);
        const bool tableEmpty = (table == nullptr || table->cards.empty()) && (waste == nullptr || waste->cards.empty());
        if (show.handsShown.empty() || !tableEmpty) {
            return std::nullopt;
        }
    }
    return show;
}

void GameRecorder::addPoints(const RFBGameStateClass& state)
{
    if (const std::optional<Show> show = showIn(state)) {
        m_kind = show->kind;
    } else if (!isGameOverStage(state.getGameStage())) {
        m_kind = Kind::Pegging;
    }
    // A game that ended in the pegging keeps the kind of the points that ended it.
    for (int seat = 0; seat < 2; ++seat) {
        const auto s = static_cast<std::size_t>(seat);
        const RFBHandClass* hand = state.getHandByID(m_seatIds[s]);
        // A score that is equal or lower adds nothing and leaves the remembered one as it is.
        if (hand == nullptr || hand->score <= m_lastScores[s]) {
            continue;
        }
        // A score going from 27 to 31 during the show of the hands adds 4 to that seat's hand
        // points.
        const int points = hand->score - m_lastScores[s];
        m_lastScores[s] = hand->score;
        DealPoints& p = m_deal->points[s];
        (m_kind == Kind::Hand ? p.hand : m_kind == Kind::Crib ? p.crib : p.pegging) += points;
    }
}

void GameRecorder::observeDeal(const RFBGameStateClass& state)
{
    DealRecord& deal = *m_deal;
    const GameStateStage stage = state.getGameStage();
    const auto me = static_cast<std::size_t>(m_mySeat);
    if (const int dealer = seatOfId(state.getCribberId_()); dealer >= 0) {
        deal.dealerSeat = dealer;
    }
    const RFBHandClass* mine = state.getHandByID(m_seatIds[me]);
    // The six cards are taken once, from the first state that shows them all; a hand still being
    // filled is left for a later state.
    if ((stage == STAGE_DEAL || stage == STAGE_DISCARD) && mine != nullptr && deal.dealt[me].empty()) {
        const std::vector<int> six = seenIds(*mine, false);
        if (six.size() == 6) {
            deal.dealt[me] = six;
        }
    }
    for (const RFBHandClass& saved : state.oldHands) {
        // The player's kept cards are taken from the saved hands as soon as they appear there, so
        // they are known even if the hand is never shown. A later show replaces them.
        if (saved.id == m_seatIds[me] && m_kept[me].empty()) {
            m_kept[me] = seenIds(saved, false);
        }
    }
    const RFBHandClass* deck = state.getHandByID(HAND_DECK);
    if (starterShows(stage) && deck != nullptr && !deck->cards.empty() && deck->cards.back().faceUpPublic &&
        deck->cards.back().id != 0) {
        deal.starterId = deck->cards.back().id;
    }
    const RFBHandClass* table = state.getHandByID(HAND_TABLE);
    // A card that ends the game comes in the state that says the game is over.
    const bool pegging = (stage >= STAGE_PEGGING && stage <= STAGE_PEGGING_DONE) || isGameOverStage(stage);
    if (pegging && table != nullptr) {
        for (int id : seenIds(*table, false)) {
            // The table repeats the cards laid before, so only new ones are added, which keeps the
            // list in the order of play.
            const bool laid = std::any_of(deal.pegging.begin(), deal.pegging.end(),
                                          [id](const PeggingPlay& play) { return play.cardId == id; });
            if (!laid) {
                // A card among the player's own six was laid by the player, any other by the
                // opponent. This relies on the six having been seen earlier in the deal.
                deal.pegging.push_back({contains(deal.dealt[me], id) ? m_mySeat : 1 - m_mySeat, id});
            }
        }
    }
    const std::optional<Show> show = showIn(state);
    if (!show) {
        return;
    }
    for (int seat : show->handsShown) {
        m_kept[static_cast<std::size_t>(seat)] = seenIds(*state.getHandByID(m_seatIds[static_cast<std::size_t>(seat)]), true);
    }
    if (show->kind == Kind::Crib) {
        if (const RFBHandClass* hand = state.getHandByID(m_seatIds[static_cast<std::size_t>(deal.dealerSeat)])) {
            const std::vector<int> crib = seenIds(*hand, true);
            // The crib is taken only if exactly four of the dealer's cards are face up. With the
            // dealer's own four open as well there would be eight, and deal.crib stays as it was.
            if (crib.size() == 4) {
                deal.crib = crib;
            }
        }
    }
}

// Closes the deal under way: works out the cards that were not seen directly, splits off the heels
// and stores the result. Clearing m_deal at the start is what lets the next deal begin.
void GameRecorder::finishDeal()
{
    DealRecord deal = std::move(*m_deal);
    m_deal.reset();
    const auto me = static_cast<std::size_t>(m_mySeat);
    const auto other = 1 - me;
    std::vector<int> myDiscards;
    for (int id : deal.dealt[me]) {
        // The discards are the dealt cards that were not kept: dealt 1 to 6 and kept 1, 2, 5 and 6
        // leaves 3 and 4. Without the kept cards all six would pass for discards, so then none are
        // listed.
        if (!m_kept[me].empty() && !contains(m_kept[me], id)) {
            myDiscards.push_back(id);
        }
    }
    if (deal.crib.empty()) {
        // The crib was never shown: only the player's own part of it is known.
        deal.crib = myDiscards;
    }
    if (deal.dealt[other].empty()) {
        deal.dealt[other] = m_kept[other];
        for (int id : deal.crib) {
            // The opponent's six are the four kept plus the crib cards that are not the player's.
            // The limit matters when the player's discards are unknown: all four crib cards would
            // make eight.
            if (!contains(myDiscards, id) && deal.dealt[other].size() < 6) {
                deal.dealt[other].push_back(id);
            }
        }
    }
    // Two for his heels are the dealer's whenever the starter is a jack; they came with the
    // pegging's changes of score.
    const auto dealer = static_cast<std::size_t>(deal.dealerSeat);
    if (deal.starterId != 0 && RfbCardClass::getRankFromId(deal.starterId) == kJack) {
        // Moves points from one kind to another without changing their sum: 7 for pegging becomes
        // 2 for heels and 5 for pegging. The minimum keeps pegging from going below zero.
        deal.points[dealer].heels = std::min(kHeels, deal.points[dealer].pegging);
        deal.points[dealer].pegging -= deal.points[dealer].heels;
    }
    deal.scoresAfter = m_lastScores;
    if (m_gameId) {
        m_records.saveDeal(*m_gameId, deal);
    }
}

// Completes the game that startGame() stored, so m_gameId must be set. It stays set until a new
// game or other seats clear it, while m_gameOver keeps further deals from being added.
void GameRecorder::finishGame(const RFBGameStateClass& state)
{
    m_gameOver = true;
    for (int seat = 0; seat < 2; ++seat) {
        const RFBHandClass* hand = state.getHandByID(m_seatIds[static_cast<std::size_t>(seat)]);
        m_game.scores[static_cast<std::size_t>(seat)] = hand != nullptr ? hand->score : 0;
    }
    // The higher score wins, and equal scores go to seat 0.
    m_game.winnerSeat = m_game.scores[0] >= m_game.scores[1] ? 0 : 1;
    m_game.ended = Clock::now();
    m_records.updateGame(*m_gameId, m_game);
}
