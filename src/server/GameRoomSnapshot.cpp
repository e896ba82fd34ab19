/*
 * Turns a room into a record of plain values and back, so that its game can go on after a restart.
 * Times travel as ages instead of clock readings: snapshot counts them back from its own moment
 * and restore from the new one, so the gap between the two runs against nobody. holdEverySeat then
 * seats computer players for the people, who are no longer connected, and starts the standstill
 * marked by m_restoredAt. It has to follow restore, because it works on the players, held seats
 * and names that restore fills in.
 */
#include "server/GameRoom.h"

#include "model/BotDetails.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <cstring>

namespace {

// An unset time (0) becomes -1, because an age of 0 is a real value meaning just now. With now at
// 1000, a time of 940 gives 60.
std::int64_t ago(time_t now, time_t then)
{
    return then == 0 ? -1 : static_cast<std::int64_t>(now - then);
}

// The inverse of ago: a negative age gives the unset time 0 again. An age of 60 restored at 5000
// becomes 4940, so a timer has as much left as when it was stored.
time_t since(time_t now, std::int64_t ago)
{
    return ago < 0 ? 0 : now - static_cast<time_t>(ago);
}

} // namespace

RoomSnapshot GameRoom::snapshot(time_t now) const
{
    // A room that waits for its people has clocks that stand still since it was restored.
    if (waitsForReturn()) {
        // Restored at 5000 with the last change at 4940, a room still records an age of 60 when
        // the snapshot is taken at 5300, not 360.
        now = m_restoredAt;
    }
    RoomSnapshot s;
    s.roomId = m_roomId;
    s.sequence = m_snapshotSequence;
    s.singlePlayer = m_isSinglePlayerGame;
    s.text1 = std::string(m_roomText1, strnlen(m_roomText1, sizeof m_roomText1));
    s.text2 = std::string(m_roomText2, strnlen(m_roomText2, sizeof m_roomText2));
    s.setGame(*m_currentGameState);
    s.players = m_players;
    for (const Bot& bot : m_bots) {
        s.computers.push_back({bot.id, bot.name, static_cast<int>(bot.level), bot.profilePicId});
    }
    for (const HeldSeat& held : m_heldSeats) {
        s.heldSeats.push_back({held.clientId, held.botId, static_cast<std::uint32_t>(held.place),
                               static_cast<std::int64_t>(now - held.since), held.name});
    }
    for (const auto& [id, person] : m_people) {
        s.people.push_back({id, person.name, person.profilePicId});
    }
    for (const auto& [id, picture] : m_actedFor) {
        s.actedFor.push_back({id, picture});
    }
    for (const auto& [id, when] : m_lastActTime) {
        s.lastActs.push_back({id, ago(now, when)});
    }
    s.sinceFirstPlayer = ago(now, m_firstPlayerTime);
    s.sinceWaitingPlayer = ago(now, m_waitingPlayerTime);
    s.sinceLastChange = ago(now, m_lastChangeTime);
    s.sinceStage = ago(now, m_stageSince);
    s.chatHistory = m_chatHistory;
    s.deal = CheckableDeal::encode(m_deal.stored());
    return s;
}

void GameRoom::restore(const RoomSnapshot& s, time_t now)
{
    m_roomId = s.roomId;
    m_snapshotSequence = s.sequence;
    m_isSinglePlayerGame = s.singlePlayer;
    std::snprintf(m_roomText1, sizeof m_roomText1, "%s", s.text1.c_str());
    std::snprintf(m_roomText2, sizeof m_roomText2, "%s", s.text2.c_str());
    m_currentGameState = std::make_unique<CribbageGameState>();
    // Read whole once already (RoomSnapshot::decode), so it reads here too.
    s.gameInto(*m_currentGameState);
    // The deal goes on under the seed it was committed to; without a record this build reads,
    // the next deal starts afresh.
    if (const std::optional<CheckableDeal::Stored> deal = CheckableDeal::decode(s.deal)) {
        m_deal.restore(*deal);
    }
    m_players = s.players;
    m_bots.clear();
    for (const RoomSnapshot::Computer& c : s.computers) {
        m_bots.emplace_back(c.id, c.name, static_cast<BotLevel>(c.level));
        m_bots.back().profilePicId = c.profilePicId;
    }
    m_heldSeats.clear();
    for (const RoomSnapshot::HeldSeat& h : s.heldSeats) {
        m_heldSeats.push_back({h.clientId, h.botId, h.place, since(now, h.heldFor), h.name});
    }
    m_people.clear();
    // Only name and picture are carried over, so the count of returns and its window start again
    // from zero.
    for (const RoomSnapshot::Person& p : s.people) {
        m_people[p.id] = {p.name, p.profilePicId};
    }
    m_actedFor.clear();
    for (const RoomSnapshot::ActedFor& a : s.actedFor) {
        m_actedFor[a.seatId] = a.profilePicId;
    }
    m_lastActTime.clear();
    for (const RoomSnapshot::LastAct& a : s.lastActs) {
        m_lastActTime[a.seatId] = since(now, a.ago);
    }
    m_firstPlayerTime = since(now, s.sinceFirstPlayer);
    m_waitingPlayerTime = since(now, s.sinceWaitingPlayer);
    m_lastChangeTime = since(now, s.sinceLastChange);
    m_stageSince = since(now, s.sinceStage);
    m_chatHistory = s.chatHistory;
    // No answer can arrive for a question asked before the restart; left true, the flag would keep
    // computerTurn from asking the thinker again.
    m_thinking = false;
}

std::vector<std::pair<int, int>> GameRoom::holdEverySeat(time_t now, const std::function<bool(int clientId)>& keep)
{
    std::vector<std::pair<int, int>> renamed;
    // A seat held already goes by its computer player's id, which no new connection can have.
    for (HeldSeat& held : m_heldSeats) {
        held.since = now;
        if (held.clientId != held.botId) {
            renamed.emplace_back(held.clientId, renameHeldSeat(held.clientId));
        }
    }
    while (!m_players.empty()) {
        const int clientId = m_players.front();
        const std::string name = personName(clientId);
        // The place among every person's seat, as holdSeat counts it.
        std::size_t place = 0;
        // With two people and no seat held, the first gets place 0; for the second, that held 0
        // moves the count on to 1. If the first seat was not kept, the second person gets place 0.
        for (const HeldSeat& held : m_heldSeats) {
            place += held.place <= place ? 1 : 0;
        }
        m_players.erase(m_players.begin());
        const int botId = freshBotId();
        addBot(botId, BotDetails::getIns()->getNameForTakeover(name));
        passSeat(clientId, botId, true);
        // Without a hold the seat stays with the computer player that has just taken it over.
        if (m_settings.seatHoldSeconds > 0 && keep(clientId)) {
            m_heldSeats.push_back({clientId, botId, place, now, name});
            renamed.emplace_back(clientId, renameHeldSeat(clientId));
        }
    }
    // With no seat held there is nobody to wait for, so the game runs on at once.
    m_restoredAt = m_heldSeats.empty() ? 0 : now;
    if (!m_heldSeats.empty()) {
        ServerLog::log(LOGLEVEL_INFO, "Room " + std::to_string(m_roomId) + " restored with " +
                                          std::to_string(m_heldSeats.size()) + " seats held for their return");
    }
    return renamed;
}
