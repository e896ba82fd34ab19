/*
 * Drives a friend's table from the issue of its code through joining, expiry, cancelling and
 * rematches, against a server that the fixture starts for each test. Players send a message, sync,
 * and then the test compares the answers they last took in with the server's own rooms and lobby.
 * Time moves by ticks of one second, so the deadlines are checked to the second without real
 * waiting. The rematch tests build on the friend's table fixture and start from two friends
 * already seated and playing. The last test needs no server and checks the code store alone with
 * made-up times.
 */
#include "OnlineFixture.h"

#include "server/CodeGuesses.h"
#include "server/FriendCodes.h"

#include <algorithm>
#include <cstring>

namespace {

RfbFriendTableMsg tableAction(RfbFriendTableAction action)
{
    RfbFriendTableMsg m;
    m.action = action;
    return m;
}

RfbJoinByCodeMsg byCode(const std::string& code)
{
    RfbJoinByCodeMsg m;
    m.code = code;
    return m;
}

RfbRematchMsg again(bool yes)
{
    RfbRematchMsg m;
    m.again = yes;
    return m;
}

// A well-formed code other than `code`.
std::string otherCode(const std::string& code)
{
    // Changing just the first letter keeps the length, and the swap cannot give back the same
    // code: 'A' becomes 'B' and any other letter becomes 'A'. The code must not be empty, because
    // its first letter is overwritten.
    std::string other = code;
    other[0] = other[0] == 'A' ? 'B' : 'A';
    return other;
}

// Fixture with a short code lifetime and a witness connection. A test says what a player does
// through arrive, openTable and give, and lets time pass with second.
class FriendTable : public OnlineFixture {
protected:
    // Codes that work for 40 s, so that a test can outlast one with every client pinging.
    static constexpr int kCodeSeconds = 40;

    // The base SetUp has already started a server, so it is stopped, the lifetime is set and a
    // server is started again. The witness comes last because it has to be connected to the
    // restarted server, not to the one that was stopped.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        server_->stopServer();
        ServerConfig::getInst().m_friendCodeSeconds = kCodeSeconds;
        start();
        witness = makeWitness();
    }

    // Handshake and identity, seated nowhere: what the app sends before a friend's table.
    std::unique_ptr<Player> arrive(const std::string& name, bool extension = true)
    {
        // The sync at the end lets the server's answers in, so that callers can use the player's
        // id at once.
        auto p = std::make_unique<Player>(port_, name, extension);
        EXPECT_TRUE(extension ? p->client.handshakeExtended() : p->client.handshake());
        p->client.sendIdentity(name);
        p->sync();
        return p;
    }

    // Ann opens a table for a friend; its code.
    std::string openTable(Player& p)
    {
        // This returns a value, so it can use EXPECT but not ASSERT. With no code received the
        // test is marked failed and goes on with an empty string.
        p.say(tableAction(RfbFriendTableAction::Open));
        EXPECT_TRUE(p.friendCode.has_value());
        return p.friendCode ? p.friendCode->code : std::string();
    }

    RfbJoinByCodeResult give(Player& p, const std::string& code)
    {
        // The earlier result is cleared first, so that a missing answer cannot pass for a new one.
        // Wrong is returned in that case just to have a value; the failed EXPECT is what tells the
        // two apart.
        p.joinResult.reset();
        p.say(byCode(code));
        EXPECT_TRUE(p.joinResult.has_value());
        return p.joinResult ? p.joinResult->result : RfbJoinByCodeResult::Wrong;
    }

    // One second of server time, with the listed players taking part. Leave a player out and that
    // player's view is not brought up to date by the tick.
    void second(const std::vector<Player*>& players) { tick(players, *witness); }

    std::unique_ptr<TestClient> witness;
};

TEST_F(FriendTable, AFriendWhoGivesTheCodeSitsDownAndTheTwoPlayADeal)
{
    auto ann = arrive("Ann");
    const std::string code = openTable(*ann);
    ASSERT_EQ(code.size(), 5u);
    for (char c : code) {
        EXPECT_NE(std::strchr(rfbFriendCodeAlphabet, c), nullptr) << code;
    }
    EXPECT_EQ(ann->friendCode->state, RfbFriendCodeState::Open);
    // No tick has passed since the code was issued, so all 40 s are left. The 35 s below leave 5,
    // which keeps the code open until Bob gives it.
    EXPECT_EQ(ann->friendCode->secondsLeft, kCodeSeconds);
    const int roomId = roomOf(ann->id);
    ASSERT_NE(roomId, 0);

    // Past the wait for an opponent: no computer sits down, and no stranger is seated there.
    for (int s = 0; s < 35; ++s) {
        second({ann.get()});
    }
    EXPECT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_bots.empty() && r.m_players.size() == 1; }));
    // A stranger tries both ways in that need no code: asking for any opponent, then naming the
    // room by its id.
    auto stranger = std::make_unique<Player>(port_, "Stranger", true);
    stranger->join(rfbJoinModeOpponent);
    EXPECT_NE(roomOf(stranger->id), roomId);
    stranger->client.sendJoin(rfbJoinModeOpponent, roomId);
    stranger->sync();
    EXPECT_NE(roomOf(stranger->id), roomId) << "a friend's table is found by its code alone";

    auto bob = arrive("Bob");
    // Typed in lower case, the code is the same.
    std::string typed = code;
    std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    ASSERT_EQ(give(*bob, typed), RfbJoinByCodeResult::Joined);
    // Bob's joining is news for Ann too; without the sync her friendCode would still be the one
    // from before.
    ann->sync();
    EXPECT_EQ(ann->friendCode->state, RfbFriendCodeState::Joined);
    EXPECT_EQ(roomOf(bob->id), roomId);
    ASSERT_TRUE(bob->state.has_value());
    EXPECT_NE(bob->own(), nullptr);

    ASSERT_TRUE(playDeals({ann.get(), bob.get()}, *witness, 2, 120)) << "the first deal is played through its shows";
    EXPECT_TRUE(ann->stagesSeen.count(STAGE_SHOW_CRIB));
    EXPECT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_bots.empty() && r.m_players.size() == 2; }));
}

TEST_F(FriendTable, AWrongAUsedAndAnExpiredCodeAreEachRefusedSo)
{
    auto ann = arrive("Ann");
    const std::string code = openTable(*ann);
    auto bob = arrive("Bob");
    auto cy = arrive("Cy");
    // Cy's two misses stay below the limit on guesses, so his later try is answered on the code's
    // own standing.
    EXPECT_EQ(give(*cy, otherCode(code)), RfbJoinByCodeResult::Wrong);
    EXPECT_EQ(give(*cy, "AB"), RfbJoinByCodeResult::Wrong) << "not a code at all";
    ASSERT_EQ(give(*bob, code), RfbJoinByCodeResult::Joined);
    // The code was right but has seated its one friend, so the answer is Used rather than Wrong,
    // and Cy stays unseated.
    EXPECT_EQ(give(*cy, code), RfbJoinByCodeResult::Used);
    EXPECT_EQ(roomOf(cy->id), 0);
    // Bob gives the same used code as Cy but gets another answer: being seated already counts
    // before the standing of the code.
    EXPECT_EQ(give(*bob, code), RfbJoinByCodeResult::NotFromHere) << "seated already";

    // Dee's code runs out while she waits; she is told, and the code then says so.
    auto dee = arrive("Dee");
    auto eve = arrive("Eve");
    const std::string late = openTable(*dee);
    // After 39 of the 40 seconds the code must still be open; the single tick that follows is the
    // one that ends it. Checking both sides pins the limit to the exact second.
    for (int s = 0; s < kCodeSeconds - 1; ++s) {
        second({dee.get(), eve.get()});
    }
    EXPECT_EQ(dee->friendCode->state, RfbFriendCodeState::Open);
    second({dee.get(), eve.get()});
    EXPECT_EQ(dee->friendCode->state, RfbFriendCodeState::Expired);
    EXPECT_EQ(give(*eve, late), RfbJoinByCodeResult::Expired);
    EXPECT_EQ(roomOf(eve->id), 0);

    // She asks again: a new code for the same table, and the old one stays expired.
    const int deeRoom = roomOf(dee->id);
    // Opening again while seated replaces the code and keeps the table, so Eve ends up in the same
    // room Dee has had all along.
    const std::string fresh = openTable(*dee);
    EXPECT_NE(fresh, late);
    EXPECT_EQ(roomOf(dee->id), deeRoom);
    EXPECT_EQ(give(*eve, late), RfbJoinByCodeResult::Expired);
    EXPECT_EQ(give(*eve, fresh), RfbJoinByCodeResult::Joined);
    EXPECT_EQ(roomOf(eve->id), deeRoom);
}

TEST_F(FriendTable, FiveCodesThatLedNowhereMakeTheGuesserWaitAndAreLogged)
{
    auto ann = arrive("Ann");
    const std::string code = openTable(*ann);
    auto mallory = arrive("Mallory");
    // The log line about the guesses is read from stdout, so the level is raised before the
    // capture starts and put back to 0 once the text is taken.
    ServerLog::setLogLevel(2);
    testing::internal::CaptureStdout();
    for (int n = 0; n < CodeGuesses::kMisses; ++n) {
        EXPECT_EQ(give(*mallory, otherCode(code)), RfbJoinByCodeResult::Wrong) << n;
    }
    // Even the right code is not looked at during the wait.
    EXPECT_EQ(give(*mallory, code), RfbJoinByCodeResult::TooManyTries);
    EXPECT_EQ(mallory->joinResult->waitSeconds, 60);
    for (int s = 0; s < 20; ++s) {
        second({ann.get(), mallory.get()});
    }
    EXPECT_EQ(give(*mallory, code), RfbJoinByCodeResult::TooManyTries);
    // 60 s less the 20 that passed. The refused try before them did not start the wait anew.
    EXPECT_EQ(mallory->joinResult->waitSeconds, 40);
    const std::string log = testing::internal::GetCapturedStdout();
    ServerLog::setLogLevel(0);
    EXPECT_NE(log.find("gave 5 friend codes that led nowhere in 60 s: no more tries for 60 s"), std::string::npos) << log;
    EXPECT_EQ(log.find(code), std::string::npos) << "no line names the code";

    // Another connection is not slowed by Mallory's tries; after the wait Mallory may try again.
    auto bob = arrive("Bob");
    EXPECT_EQ(give(*bob, otherCode(code)), RfbJoinByCodeResult::Wrong);
    // Ann's code runs out meanwhile, and she asks for a new one.
    for (int s = 0; s < 21; ++s) {
        second({ann.get(), mallory.get(), bob.get()});
    }
    EXPECT_EQ(ann->friendCode->state, RfbFriendCodeState::Expired);
    // By now 20 + 21 = 41 s have passed, which is beyond the 40 s of Ann's first code but short of
    // Mallory's 60 s wait. The next 20 s bring the total to 61, so the wait is over while the
    // fresh code has 20 s left.
    const std::string fresh = openTable(*ann);
    for (int s = 0; s < 20; ++s) {
        second({ann.get(), mallory.get(), bob.get()});
    }
    EXPECT_EQ(give(*mallory, fresh), RfbJoinByCodeResult::Joined);
}

TEST_F(FriendTable, TheCreatorMayCancelOrPlayTheComputerInstead)
{
    auto ann = arrive("Ann");
    const std::string code = openTable(*ann);
    const int roomId = roomOf(ann->id);
    ann->say(tableAction(RfbFriendTableAction::Cancel));
    // No time has passed here: Closed tells the creator that the code ended by her own choice,
    // while whoever gives it later is told Expired.
    EXPECT_EQ(ann->friendCode->state, RfbFriendCodeState::Closed);
    EXPECT_EQ(roomOf(ann->id), 0);
    auto bob = arrive("Bob");
    EXPECT_EQ(give(*bob, code), RfbJoinByCodeResult::Expired) << "a cancelled table's code no longer works";
    server_->withLobby([&](Lobby& lobby) { EXPECT_EQ(lobby.room(roomId), nullptr); });

    const std::string second = openTable(*ann);
    ann->say(tableAction(RfbFriendTableAction::PlayComputer));
    EXPECT_EQ(ann->friendCode->state, RfbFriendCodeState::Closed);
    const int computerRoom = roomOf(ann->id);
    EXPECT_TRUE(withRoom(computerRoom, [](GameRoom& r) { return r.m_bots.size() == 1 && r.isSinglePlayerGame(); }));
    EXPECT_EQ(ann->stage(), STAGE_NEW_GAME) << "the game starts at once";
    EXPECT_EQ(give(*bob, second), RfbJoinByCodeResult::Expired);
}

// Two friends at the end of a game: their room's game brought to its end by hand.
class Rematch : public FriendTable {
protected:
    // Seats two friends and plays on to the discard, so that each test starts from a game under
    // way with hands dealt. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        FriendTable::SetUp();
        ann = arrive("Ann");
        const std::string code = openTable(*ann);
        bob = arrive("Bob");
        ASSERT_EQ(give(*bob, code), RfbJoinByCodeResult::Joined);
        ann->sync();
        roomId = roomOf(ann->id);
        // Nobody needs to act for the cut: the turn limit cuts for both.
        ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() >= STAGE_DISCARD; }, 60));
        // Kept because later games are checked against it. It has to be one of the two seats,
        // since the tests work out the other dealer from it.
        firstDealer = ann->state->getCribberId_();
        ASSERT_TRUE(firstDealer == ann->id || firstDealer == bob->id);
    }

    // The game ends with `winner` past 120.
    void endGame(int winner)
    {
        // Only the score is set by hand; the room's own check then finds the game over, so the
        // server takes its usual path from there. The winner must be seated in this room, as the
        // hand is used without a null check.
        withRoom(roomId, [&](GameRoom& r) {
            r.getCurrentGameState()->getHandByID(winner)->score = 121;
            return r.checkIfGameOver();
        });
        // The stage is compared as well as the presence of a match, because in a second game Ann
        // still holds the match state of the first. The wait watches Ann alone, hence Bob's sync
        // afterwards.
        ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness,
                              [&] { return ann->match && ann->match->stage == RfbMatchStage::Asking; }, 5));
        bob->sync();
    }

    std::unique_ptr<Player> ann;
    std::unique_ptr<Player> bob;
    int roomId = 0;
    // Seat id of the dealer of the first game, the one who has the crib.
    int firstDealer = 0;
};

TEST_F(Rematch, BothAskingStartsANewGameWithTheOtherDealerAndTheMatchScoreKept)
{
    // The players do not OK the end of the game: the question waits for the rematch answers.
    ann->skip = bob->skip = {STAGE_GAME_OVER};
    endGame(ann->id);
    ASSERT_TRUE(bob->match.has_value());
    EXPECT_EQ(bob->match->stage, RfbMatchStage::Asking);
    EXPECT_EQ(bob->match->secondsLeft, 30);
    const auto winsOf = [](const RfbMatchStateMsg& m, int id) {
        for (const RfbMatchSeat& s : m.seats) {
            if (s.seatId == id) {
                return s.gamesWon;
            }
        }
        // A seat missing from the message gives -1, so it cannot be mistaken for a seat with no
        // wins.
        return -1;
    };
    EXPECT_EQ(winsOf(*bob->match, ann->id), 1);
    EXPECT_EQ(winsOf(*bob->match, bob->id), 0);

    // Well past the described ten seconds, nothing starts by itself.
    for (int s = 0; s < 20; ++s) {
        second({ann.get(), bob.get()});
    }
    EXPECT_EQ(ann->stage(), STAGE_GAME_OVER);
    ann->say(again(true));
    bob->sync();
    ASSERT_EQ(bob->match->stage, RfbMatchStage::Asking);
    const bool annAsked = std::any_of(bob->match->seats.begin(), bob->match->seats.end(),
                                      [&](const RfbMatchSeat& s) { return s.seatId == ann->id && s.asked; });
    EXPECT_TRUE(annAsked) << "Bob sees that Ann wants another game";
    // 30 s less the 20 ticks above: Ann's yes does not give the question more time.
    EXPECT_EQ(bob->match->secondsLeft, 10);

    bob->say(again(true));
    ann->sync();
    EXPECT_EQ(ann->match->stage, RfbMatchStage::Playing);
    EXPECT_EQ(winsOf(*ann->match, ann->id), 1);
    EXPECT_EQ(ann->stage(), STAGE_DEAL);
    EXPECT_EQ(ann->state->getCribberId_(), firstDealer == ann->id ? bob->id : ann->id) << "the other deals first";
    EXPECT_EQ(ann->own()->score, 0);
    EXPECT_EQ(roomOf(bob->id), roomId);

    // The next game counts on from there, and the one after is dealt first by the first again.
    ann->skip = bob->skip = {};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() >= STAGE_DISCARD; }, 10));
    ann->skip = bob->skip = {STAGE_GAME_OVER};
    endGame(bob->id);
    // Ann won the first game and Bob the second, so the score stands at one each.
    EXPECT_EQ(winsOf(*ann->match, bob->id), 1);
    EXPECT_EQ(winsOf(*ann->match, ann->id), 1);
    ann->say(again(true));
    bob->say(again(true));
    ann->sync();
    // The deal alternates by game, whoever won: if Ann dealt first, the order is Ann, Bob, Ann.
    EXPECT_EQ(ann->state->getCribberId_(), firstDealer);
}

TEST_F(Rematch, AQuestionNotAnsweredInThirtySecondsEndsTheTable)
{
    ann->skip = bob->skip = {STAGE_GAME_OVER};
    endGame(bob->id);
    // One yes is not enough. The question still runs out at 30 s, open after 29 ticks and ended by
    // the next, and then both lose their seats and the room is gone.
    ann->say(again(true));
    for (int s = 0; s < 29; ++s) {
        second({ann.get(), bob.get()});
    }
    EXPECT_EQ(ann->match->stage, RfbMatchStage::Asking);
    EXPECT_EQ(roomOf(ann->id), roomId);
    second({ann.get(), bob.get()});
    EXPECT_EQ(ann->match->stage, RfbMatchStage::Ended);
    EXPECT_EQ(bob->match->stage, RfbMatchStage::Ended);
    EXPECT_EQ(roomOf(ann->id), 0);
    EXPECT_EQ(roomOf(bob->id), 0);
    server_->withLobby([&](Lobby& lobby) { EXPECT_EQ(lobby.room(roomId), nullptr); });

    // Seated nowhere, either may open a table again.
    EXPECT_EQ(openTable(*bob).size(), 5u);
}

TEST_F(Rematch, ANoEndsTheTableAtOnce)
{
    ann->skip = bob->skip = {STAGE_GAME_OVER};
    endGame(ann->id);
    // Ann has not answered and no tick passes, so Bob's no settles it alone.
    bob->say(again(false));
    ann->sync();
    EXPECT_EQ(ann->match->stage, RfbMatchStage::Ended);
    EXPECT_EQ(roomOf(ann->id), 0);
}

TEST_F(FriendTable, AgainstTheComputerPlayAgainStartsAtOnce)
{
    auto ann = std::make_unique<Player>(port_, "Ann", true);
    ann->join(rfbJoinModeComputer);
    ASSERT_TRUE(playUntil({ann.get()}, *witness, [&] { return ann->stage() >= STAGE_DISCARD; }, 60));
    const int roomId = roomOf(ann->id);
    withRoom(roomId, [&](GameRoom& r) {
        r.getCurrentGameState()->getHandByID(ann->id)->score = 121;
        return r.checkIfGameOver();
    });
    // Ann must not OK the end of the game, or the stage could move on before her play-again
    // message is tested.
    ann->skip = {STAGE_GAME_OVER};
    ASSERT_TRUE(playUntil({ann.get()}, *witness, [&] { return ann->stage() == STAGE_GAME_OVER; }, 5));
    EXPECT_FALSE(ann->match.has_value()) << "no question at a table with the computer";
    ann->say(again(true));
    EXPECT_EQ(ann->stage(), STAGE_NEW_GAME);
    EXPECT_EQ(ann->own()->score, 0);
}

TEST_F(FriendTable, ABaseClientSeesNothingNewAndCannotAskForATable)
{
    // A base client at a game with a person on the extension: the game's end goes as described.
    auto ann = std::make_unique<Player>(port_, "Ann", true);
    auto bob = std::make_unique<Player>(port_, "Bob", false);
    ann->join(rfbJoinModeOpponent);
    bob->join(rfbJoinModeOpponent);
    ann->sync();
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() >= STAGE_DISCARD; }, 60));
    const int roomId = roomOf(ann->id);
    withRoom(roomId, [&](GameRoom& r) {
        r.getCurrentGameState()->getHandByID(bob->id)->score = 121;
        return r.checkIfGameOver();
    });
    ann->skip = bob->skip = {STAGE_GAME_OVER};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_GAME_OVER; }, 5));
    EXPECT_FALSE(ann->match.has_value()) << "no question unless both can answer it";
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_NEW_GAME; }, 15))
        << "a new game after ten seconds, as described";
    // Walks the message types by number, so it covers the friend's table messages as long as their
    // numbers run from rfbFriendTable to rfbMatchState.
    for (int type = rfbFriendTable; type <= rfbMatchState; ++type) {
        EXPECT_EQ(std::count(bob->types.begin(), bob->types.end(), type), 0) << type;
    }

    // From a base client the friend's messages are unknown types: the connection is closed.
    auto cy = arrive("Cy", false);
    cy->client.send(MessageCodec::encoded(tableAction(RfbFriendTableAction::Open)));
    EXPECT_TRUE(cy->client.closedByServer());
}

TEST(FriendCodes, CodesAreDrawnFromTheAlphabetAndNeverGivenTwiceWhileRemembered)
{
    FriendCodes codes;
    std::set<std::string> seen;
    std::map<char, int> letters;
    for (int n = 0; n < 2000; ++n) {
        // All codes are issued at time 1000 for 600 s, so each is open up to 1599. Their 2000
        // times 5 letters are the 10000 draws counted below.
        const std::optional<std::string> code = codes.issue(n + 1, 1000, 600);
        ASSERT_TRUE(code.has_value());
        EXPECT_TRUE(FriendCodes::wellFormed(*code)) << *code;
        EXPECT_TRUE(seen.insert(*code).second) << *code;
        for (char c : *code) {
            ++letters[c];
        }
    }
    // Every letter of the alphabet turns up, none far more than its share (10000 / 31 = 323).
    EXPECT_EQ(letters.size(), std::strlen(rfbFriendCodeAlphabet));
    // A fair draw strays from 323 by about 18 as a standard deviation, so 200 and 460 both lie
    // some seven of these away. Chance alone will hardly fail the test, while a letter left out or
    // strongly favoured will.
    for (const auto& [c, n] : letters) {
        EXPECT_GT(n, 200) << c;
        EXPECT_LT(n, 460) << c;
    }
    // Any of the codes would do, as they share the same times. It expires at 1000 + 600 = 1600 and
    // is forgotten at 1600 + 600 = 2200; each limit is tried one second before and right on it.
    const std::string first = *seen.begin();
    EXPECT_EQ(codes.find(first, 1599).standing, FriendCodes::Standing::Open);
    EXPECT_EQ(codes.find(first, 1600).standing, FriendCodes::Standing::Expired);
    // Remembered as long again, then forgotten: then it is wrong, and may be drawn again.
    EXPECT_EQ(codes.find(first, 2199).standing, FriendCodes::Standing::Expired);
    EXPECT_EQ(codes.find(first, 2200).standing, FriendCodes::Standing::Wrong);
    // At 3000 all 2000 earlier codes are past 2200, so the one just issued is the only one left to
    // count.
    codes.issue(9999, 3000, 600);
    EXPECT_EQ(codes.size(), 1u) << "codes that ended long ago are let go";
}

} // namespace
