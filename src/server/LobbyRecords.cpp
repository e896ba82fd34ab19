// The lobby's part in player keys and records: the key exchange, the leaderboard request, and
// what each room's recorder is shown of its game.
#include "server/Lobby.h"

#include "records/Glicko2.h"
#include "util/Clock.h"
#include "util/SystemRandom.h"

#include <algorithm>
#include <cstring>

namespace {

// The answer for a server that keeps no records: the asker's own entry gets the Glicko-2 start
// rating and deviation, cut to whole numbers by the casts.
RfbLeaderboardMsg emptyLeaderboard()
{
    RfbLeaderboardMsg board;
    board.own = {0, static_cast<int>(Glicko2Rating::kStartRating), static_cast<int>(Glicko2Rating::kStartDeviation), 0, 0, ""};
    return board;
}

} // namespace

// First half of the key exchange. A connection has at most one open challenge, kept in
// client.keyChallenge until keyProof spends it; a further request replaces it, so only the newest
// can be answered.
void Lobby::keyChallenge(int clientId, LobbyClient& client)
{
    if (m_records == nullptr) {
        m_sender.send(clientId, RfbKeyResultMsg{RfbKeyResult::NoRecords});
        return;
    }
    // A refused request also withdraws the open challenge: a client that asks once too often can
    // no longer answer the one it was given before.
    if (!client.playerId.empty() || client.keyChallenges >= kKeyChallengesPerConnection) {
        client.keyChallenge.reset();
        m_sender.send(clientId, RfbKeyResultMsg{client.playerId.empty() ? RfbKeyResult::NoChallenge : RfbKeyResult::AlreadyKnown});
        return;
    }
    // Counted before the random bytes are drawn, so a failed draw uses up one of the connection's
    // challenges too.
    ++client.keyChallenges;
    RfbKeyChallengeMsg challenge;
    if (!SystemRandom::fill(challenge.challenge.data(), challenge.challenge.size())) {
        // No challenge anybody could guess: none at all.
        client.keyChallenge.reset();
        m_sender.send(clientId, RfbKeyResultMsg{RfbKeyResult::NoRecords});
        return;
    }
    // keyProof checks the signature against this copy, not against anything the client sends back.
    client.keyChallenge = challenge.challenge;
    m_sender.send(clientId, challenge);
}

// Second half of the key exchange: whichever branch is taken, exactly one result is sent at the
// end.
void Lobby::keyProof(int clientId, LobbyClient& client, const RfbKeyProofMsg& message)
{
    RfbKeyResult result = RfbKeyResult::WrongProof;
    if (m_records == nullptr) {
        result = RfbKeyResult::NoRecords;
    } else if (!client.playerId.empty()) {
        result = RfbKeyResult::AlreadyKnown;
    } else if (!client.keyChallenge) {
        result = RfbKeyResult::NoChallenge;
    } else {
        // Spent by this try, whatever it proves.
        const RfbKeyChallengeBytes challenge = *client.keyChallenge;
        client.keyChallenge.reset();
        // An empty id means the proof failed: the result stays WrongProof, and the client needs a
        // new challenge for another try.
        client.playerId = m_records->verifyKey(message.publicKey, challenge, message.signature);
        if (!client.playerId.empty()) {
            result = RfbKeyResult::Accepted;
            knowPlayer(client);
        }
    }
    m_sender.send(clientId, RfbKeyResultMsg{result});
}

// Needs both an identified client and a proven key. A key proven before the client has identified
// itself is still Accepted, but passes no name on from here.
void Lobby::knowPlayer(const LobbyClient& client)
{
    if (m_records != nullptr && client.identified && !client.playerId.empty()) {
        // The name may fill its whole array without a closing zero, so its length is bounded by
        // the array's size.
        m_records->playerKnown(client.playerId, std::string(client.info.name, strnlen(client.info.name, sizeof client.info.name)),
                               client.info.profilePicId);
    }
}

void Lobby::leaderboard(int clientId, const LobbyClient& client)
{
    if (m_records == nullptr) {
        m_sender.send(clientId, emptyLeaderboard());
        return;
    }
    // The player id goes along with the client id so that recordsAnswered can tell whether the
    // connection still stands for the same player.
    m_records->leaderboardAsked({clientId, client.playerId});
}

void Lobby::recordsAnswered(const RecordsAnswer& answer)
{
    for (const RecordsRecipient& to : answer.to) {
        const LobbyClient* c = client(to.clientId);
        // The answer comes later, when the client may have gone or changed. One who asked with no
        // player id and proved a key meanwhile no longer matches, and the answer is dropped.
        if (c != nullptr && c->extension && c->playerId == to.playerId) {
            m_sender.send(to.clientId, answer.message);
        }
    }
}

void Lobby::observeForRecords(GameRoom& r)
{
    if (m_records == nullptr || r.m_currentGameState == nullptr) {
        return;
    }
    // Tells the recorder who plays a hand, looking among seated people first, then held seats,
    // then computer players.
    const auto seats = [&](int handId) {
        SeatPlayer player;
        if (std::find(r.m_players.begin(), r.m_players.end(), handId) != r.m_players.end()) {
            if (const LobbyClient* c = client(handId)) {
                player.playerId = c->playerId;
                player.name = std::string(c->info.name, strnlen(c->info.name, sizeof c->info.name));
                player.picture = c->info.profilePicId;
                player.clientId = handId;
            }
            // A seated id whose client is not found still ends here, with default fields and not
            // marked as the computer.
            return player;
        }
        // A held seat is its person's, played by the computer meanwhile.
        for (const GameRoom::HeldSeat& held : r.m_heldSeats) {
            // A held seat is found under either number, the computer player's or the absent
            // person's. No player id is filled in for it.
            if (held.botId == handId || held.clientId == handId) {
                player.name = held.name;
                return player;
            }
        }
        // Set before the search, so an id found in none of the lists also counts as the computer,
        // just without a name.
        player.computer = true;
        for (const Bot& bot : r.m_bots) {
            if (bot.id == handId) {
                player.name = bot.name;
                player.picture = bot.profilePicId;
            }
        }
        return player;
    };
    r.m_recorder.observe(*r.m_currentGameState, seats, *m_records, Clock::now());
    // The seed is noted only while the stored deal is not marked as revealed.
    if (const CheckableDeal::Stored deal = r.m_deal.stored(); !deal.revealed) {
        r.m_recorder.noteSeed(deal.seed);
    }
}
