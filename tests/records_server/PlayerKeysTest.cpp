/*
 * Drives a Lobby through the key challenge, key proof and leaderboard messages and checks its
 * answers. Most steps are synchronous: a test hands the lobby a message, then takes the sends it
 * has queued. A leaderboard request takes a longer way when records are kept: the RecordWriter's
 * answer arrives through a callback, waits in a list under a mutex, and is handed to the lobby by
 * the test itself. A proof is accepted only against an open challenge of the same connection, so
 * tests ask for one first.
 */
#include "records/PlayerKey.h"
#include "server/Lobby.h"
#include "server/RecordWriter.h"
#include "server/ServerMetrics.h"

#include "records/TempFolder.h"

#include <condition_variable>
#include <mutex>

namespace {

// A lobby whose records are a real writer on a file of its own; answers of the records are
// handed to the lobby as the server's loop would.
class PlayerKeys : public ::testing::Test {
protected:
    PlayerKeys() : writer(folder.file("r.sqlite"), ServerMetrics::instance()), lobby(LobbySettings{}, ServerMetrics::instance())
    {
        // The callback only stores the answer and wakes the waiter. The lobby is not touched here;
        // board() passes the answers on from the test's thread, so the lobby needs no lock.
        writer.onAnswer([this](RecordsAnswer answer) {
            std::lock_guard<std::mutex> hold(lock);
            answers.push_back(std::move(answer));
            arrived.notify_all();
        });
        lobby.useRecords(&writer);
    }

    // Admits a client and gives it a name, then throws away whatever the lobby queued meanwhile,
    // so that the next sent() sees only replies to what the test does afterwards.
    void connect(int id, const char* name, bool extension = true)
    {
        lobby.admit(id, extension);
        RfbClientIdentityMsg identity;
        identity.client = RfbClientInfo(0, name, "", 2);
        lobby.handle(id, identity);
        lobby.takeSends();
    }
    // What the lobby sent `id` of type T since the last look; the last one.
    template <class T>
    std::optional<T> sent(int id)
    {
        // takeSends() empties the queue for all clients, so messages of other types or for other
        // ids are lost with this look. The match is copied out because the sends are gone when the
        // loop ends.
        std::optional<T> found;
        for (const LobbySend& send : lobby.takeSends()) {
            if (send.clientId == id && send.message) {
                if (const T* m = std::get_if<T>(send.message.get())) {
                    found = *m;
                }
            }
        }
        return found;
    }
    RfbKeyChallengeBytes challenge(int id)
    {
        lobby.handle(id, RfbKeyChallengeMsg{});
        const std::optional<RfbKeyChallengeMsg> c = sent<RfbKeyChallengeMsg>(id);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. The test is already marked as failed when the fallback below
        // is returned.
        EXPECT_TRUE(c);
        return c ? c->challenge : RfbKeyChallengeBytes{};
    }
    static RfbKeyProofMsg proof(const PlayerKey& key, const RfbKeyChallengeBytes& challenge)
    {
        return {key.publicKey(), key.sign(challenge)};
    }
    RfbKeyResult prove(int id, const RfbKeyProofMsg& message)
    {
        lobby.handle(id, message);
        const std::optional<RfbKeyResultMsg> result = sent<RfbKeyResultMsg>(id);
        EXPECT_TRUE(result);
        // The fallback cannot hide a missing answer from a caller that expects WrongProof: the
        // check above has failed the test by then.
        return result ? result->result : RfbKeyResult::WrongProof;
    }
    // The leaderboard answer for `id`, through the writer and back.
    RfbLeaderboardMsg board(int id)
    {
        // The lobby passes the request to the writer, so the answer is not among its sends yet. It
        // can be read only after recordsAnswered() has turned the writer's answer into a message
        // for the client.
        lobby.handle(id, RfbLeaderboardRequestMsg{});
        std::unique_lock<std::mutex> hold(lock);
        // The predicate covers an answer that came before the wait began. The ten seconds keep a
        // lost answer from hanging the run.
        EXPECT_TRUE(arrived.wait_for(hold, std::chrono::seconds(10), [&] { return !answers.empty(); }));
        std::vector<RecordsAnswer> got = std::move(answers);
        // A moved-from vector has no promised content, so it is cleared; otherwise the next wait
        // might find old entries. The lock is then released before the lobby is called.
        answers.clear();
        hold.unlock();
        for (const RecordsAnswer& answer : got) {
            lobby.recordsAnswered(answer);
        }
        return sent<RfbLeaderboardMsg>(id).value_or(RfbLeaderboardMsg{});
    }

    // The folder is declared before the writer because members are built in this order and the
    // writer's initializer asks the folder for its path.
    TempFolder folder;
    RecordWriter writer;
    Lobby lobby;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<RecordsAnswer> answers;
};

} // namespace

// The second proof repeats the first and gets AlreadyKnown, not NoChallenge, so a connection with
// a proven key is recognised before its spent challenge matters. Asking for another challenge is
// then answered with a result message, which is why challenge() is not used for it.
TEST_F(PlayerKeys, AProofOfTheKeyOverItsOwnChallengeIsAcceptedOnce)
{
    const PlayerKey ann = PlayerKey::generate();
    connect(1, "Ann");
    const RfbKeyChallengeBytes c = challenge(1);
    EXPECT_EQ(prove(1, proof(ann, c)), RfbKeyResult::Accepted);
    EXPECT_EQ(prove(1, proof(ann, c)), RfbKeyResult::AlreadyKnown);
    lobby.handle(1, RfbKeyChallengeMsg{});
    const std::optional<RfbKeyResultMsg> again = sent<RfbKeyResultMsg>(1);
    ASSERT_TRUE(again) << "no second challenge";
    EXPECT_EQ(again->result, RfbKeyResult::AlreadyKnown);
}

TEST_F(PlayerKeys, AConnectionGetsOnlyAFewChallenges)
{
    const PlayerKey ann = PlayerKey::generate();
    connect(1, "Ann");
    // Uses up the whole allowance without proving anything. The request after the loop is one too
    // many, and is sent by hand because challenge() would fail the test when no challenge comes.
    for (int i = 0; i < Lobby::kKeyChallengesPerConnection; ++i) {
        challenge(1);
    }
    lobby.handle(1, RfbKeyChallengeMsg{});
    const std::optional<RfbKeyResultMsg> refused = sent<RfbKeyResultMsg>(1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, RfbKeyResult::NoChallenge);
    // The last challenge given is spent by the refusal too.
    EXPECT_EQ(prove(1, proof(ann, RfbKeyChallengeBytes{})), RfbKeyResult::NoChallenge);
}

TEST_F(PlayerKeys, WrongReplayedAndBorrowedProofsAreRefusedAsTheExtensionSays)
{
    const PlayerKey ann = PlayerKey::generate();
    const PlayerKey mallory = PlayerKey::generate();
    connect(1, "Ann");
    const RfbKeyChallengeBytes annChallenge = challenge(1);
    const RfbKeyProofMsg annProof = proof(ann, annChallenge);
    EXPECT_EQ(prove(1, annProof), RfbKeyResult::Accepted);

    struct Case {
        const char* what;
        bool askFirst;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. Whatever a case needs therefore comes in as a parameter, also where it goes
        // unused.
        RfbKeyProofMsg (*make)(const PlayerKey& ann, const PlayerKey& mallory, const RfbKeyChallengeBytes& fresh,
                               const RfbKeyProofMsg& recorded);
        RfbKeyResult expected;
    };
    const Case cases[] = {
        {"a recording of Ann's proof, on a connection with no challenge", false,
         [](const PlayerKey&, const PlayerKey&, const RfbKeyChallengeBytes&, const RfbKeyProofMsg& recorded) { return recorded; },
         RfbKeyResult::NoChallenge},
        {"a recording of Ann's proof, over a fresh challenge", true,
         [](const PlayerKey&, const PlayerKey&, const RfbKeyChallengeBytes&, const RfbKeyProofMsg& recorded) { return recorded; },
         RfbKeyResult::WrongProof},
        {"Ann's public key with Mallory's signature", true,
         [](const PlayerKey& a, const PlayerKey& m, const RfbKeyChallengeBytes& fresh, const RfbKeyProofMsg&) {
             return RfbKeyProofMsg{a.publicKey(), m.sign(fresh)};
         },
         RfbKeyResult::WrongProof},
        {"a signature with one bit changed", true,
         [](const PlayerKey&, const PlayerKey& m, const RfbKeyChallengeBytes& fresh, const RfbKeyProofMsg&) {
             RfbKeyProofMsg p{m.publicKey(), m.sign(fresh)};
             // Key and challenge are right and the length is unchanged, so only checking the
             // signature itself can refuse this one.
             p.signature[10] ^= 1;
             return p;
         },
         RfbKeyResult::WrongProof},
        {"a signature of another challenge", true,
         [](const PlayerKey&, const PlayerKey& m, const RfbKeyChallengeBytes& fresh, const RfbKeyProofMsg&) {
             RfbKeyChallengeBytes other = fresh;
             // Flipping all bits of the first byte makes sure that the signed challenge differs
             // from the one given.
             other[0] ^= 0xFF;
             return RfbKeyProofMsg{m.publicKey(), m.sign(other)};
         },
         RfbKeyResult::WrongProof},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a connection of its own, 11 to 15, so neither a spent challenge nor a used
        // allowance carries over to the next.
        connect(++id, "Mallory");
        const RfbKeyChallengeBytes fresh = c.askFirst ? challenge(id) : RfbKeyChallengeBytes{};
        EXPECT_EQ(prove(id, c.make(ann, mallory, fresh, annProof)), c.expected);
        // Whatever the try, its challenge is spent: the right proof of it now finds none.
        if (c.askFirst) {
            // This proof would be accepted if the challenge were still open, so NoChallenge shows
            // that the failed try used it up.
            EXPECT_EQ(prove(id, proof(mallory, fresh)), RfbKeyResult::NoChallenge);
        }
    }
}

TEST_F(PlayerKeys, SomebodyElsesNameGetsNoneOfTheirRecord)
{
    const PlayerKey ann = PlayerKey::generate();
    const PlayerKey impostor = PlayerKey::generate();
    connect(1, "Ann");
    ASSERT_EQ(prove(1, proof(ann, challenge(1))), RfbKeyResult::Accepted);
    // Ann's record with a rated game, written as the end of a game would.
    GameStart start;
    start.uid = "g";
    // Players are recorded by the id derived from their public key. The lobby has to reach the
    // same id from Ann's proof for her board to find this game.
    start.game.playerIds = {PlayerKey::publicIdOf(ann.publicKey()), PlayerKey::publicIdOf(PlayerKey::generate().publicKey())};
    start.game.names = {"Ann", "Other"};
    writer.gameStarted(start);
    GameEnd end{"g", start.game};
    end.game.winnerSeat = 0;
    end.game.scores = {121, 100};
    writer.gameEnded(end);
    // The game was handed to the writer before this request, so the answer is expected to include
    // it already.
    EXPECT_EQ(board(1).own.rank, 1);

    // Someone else under the name "Ann", with a key of their own or none at all.
    connect(2, "Ann");
    ASSERT_EQ(prove(2, proof(impostor, challenge(2))), RfbKeyResult::Accepted);
    const RfbLeaderboardMsg theirs = board(2);
    EXPECT_EQ(theirs.own.rank, 0);
    EXPECT_EQ(theirs.own.games, 0);
    // Connection 3 never proves a key, yet its request is answered: with rank 0, as for a key
    // without games.
    connect(3, "Ann");
    EXPECT_EQ(board(3).own.rank, 0);
    // Ann's own record is as it was.
    const RfbLeaderboardMsg annsBoard = board(1);
    EXPECT_EQ(annsBoard.own.rank, 1);
    EXPECT_EQ(annsBoard.own.wins, 1);
    ASSERT_EQ(annsBoard.entries.size(), 2u);
    EXPECT_EQ(annsBoard.entries[0].name, "Ann");
}

// No useRecords() call here, so there is no writer to wait for and all three replies can be taken
// at once.
TEST(PlayerKeysWithoutRecords, AServerThatKeepsNoneSaysSoAndAnswersAnEmptyLeaderboard)
{
    Lobby lobby(LobbySettings{}, ServerMetrics::instance());
    lobby.admit(1, true);
    lobby.handle(1, RfbKeyChallengeMsg{});
    lobby.handle(1, RfbKeyProofMsg{});
    lobby.handle(1, RfbLeaderboardRequestMsg{});
    std::vector<MsgType> types;
    for (const LobbySend& send : lobby.takeSends()) {
        ASSERT_TRUE(send.message);
        types.push_back(typeOf(*send.message));
        if (const auto* result = std::get_if<RfbKeyResultMsg>(send.message.get())) {
            EXPECT_EQ(result->result, RfbKeyResult::NoRecords);
        }
        if (const auto* board = std::get_if<RfbLeaderboardMsg>(send.message.get())) {
            EXPECT_TRUE(board->entries.empty());
            EXPECT_EQ(board->own.rank, 0);
        }
    }
    // Without this comparison the loop would pass on an empty queue. It also fixes the order: one
    // reply for each request, with the challenge request answered by a result.
    EXPECT_EQ(types, (std::vector<MsgType>{rfbKeyResult, rfbKeyResult, rfbLeaderboard}));
}
