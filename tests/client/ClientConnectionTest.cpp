/*
 * Runs a ServerConnection against a FakeServer that the test scripts by hand, and checks the
 * version handshake, message framing, pings, loss reports and closing. A test usually registers a
 * RecordingHandler, starts a Connector, lets the server accept and shake hands, and only then
 * calls finish, because the client waits for the server's version. After that, bytes travel both
 * ways and the recorded calls show what the client made of them. Timing tests put Clock in manual
 * mode and move it themselves, so the seconds that matter pass only when they say so. The clock
 * and the log level are shared by the whole process and are put back after a test.
 */
#include "client/ClientTestSupport.h"
#include "client/FakeServer.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbProtocol.h"
#include "net/MessageCodec.h"
#include "net/ServerConnection.h"
#include "records/PlayerKey.h"
#include "util/WireBytes.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa". The result is 0 when the part is absent.
int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Holds the server and the recorder as members, so they outlive a connection that is local to a
// test body. That order matters, because the connection is given the address of the handler.
class ClientConnection : public testing::Test {
protected:
    // The connection's texts are notable events of the log.
    void SetUp() override { ServerLog::setLogLevel(LOGLEVEL_INFO); }

    void TearDown() override
    {
        // Several tests set the clock by hand, and a manual clock left behind would stand still
        // for the next test.
        Clock::useSystem();
        ServerLog::setLogLevel(0);
    }

    // A connection to the fake server, handshaken, both threads running, every handler type
    // recorded (pings included, which must never reach it).
    std::unique_ptr<ServerConnection> connected(const std::string& serverVersion = "")
    {
        auto connection = std::make_unique<ServerConnection>("", server.port());
        registerAll(*connection);
        // The order is fixed: the handshake needs an accepted client, and finish comes last
        // because the client cannot complete its side until the server has sent a version.
        Connector connector(*connection);
        // This has to be an EXPECT, since the ASSERT macros return without a value and so cannot
        // be used in a function that returns a pointer.
        EXPECT_TRUE(server.accept());
        clientVersion = server.handshake(serverVersion);
        output = connector.finish();
        return connection;
    }

    // Call this before the Connector starts if the test wants to see a failure to connect. A type
    // missing from this list matters too, because a message without a handler can end the reading
    // loop; rfbDealRecorded is left out, and the last test relies on that.
    void registerAll(ServerConnection& connection)
    {
        for (MsgType t : {rfbSocketDisconnected, rfbPing, rfbClientIdentity, rfbGameState, rfbRoomList,
                          rfbClientList, rfbChat, rfbSeatToken, rfbReclaimResult, rfbChatFrom, rfbTurnLimit}) {
            connection.registerForOnServerResponse(t, &handler);
        }
    }

    FakeServer server;
    RecordingHandler handler;
    // Only connected() fills these two: the version text the client sent, and what was written
    // while connecting. They stay empty in tests that build their own connection.
    std::string clientVersion;
    std::string output;
};

TEST_F(ClientConnection, WithNoRemoteServerItFallsBackToTheLocalOneWritingOneText)
{
    auto connection = connected();
    EXPECT_EQ(connection->getState(), ServerConnection::kStateHandshaken);
    // One text reports the failed first choice. The other two belong to later failures, so their
    // absence shows that the local attempt succeeded at once.
    EXPECT_EQ(occurrences(output, "connection error trying to connect to locals"), 1) << output;
    EXPECT_EQ(occurrences(output, "Could not event connect"), 0) << output;
    EXPECT_EQ(occurrences(output, "could not connect to the server"), 0) << output;
    EXPECT_EQ(clientVersion, "RFB 003.008\n");
    EXPECT_TRUE(connection->isPingEnabled());
    EXPECT_EQ(handler.calls().size(), 0u);
}

// The same fake server plays the remote one, reached through a host name. The missing "connection
// error" text shows that the first attempt succeeded and no fallback took place.
TEST_F(ClientConnection, AReachableRemoteServerIsUsedFirst)
{
    ServerConnection connection("localhost", server.port());
    Connector connector(connection);
    ASSERT_TRUE(server.accept());
    server.handshake();
    std::string text = connector.finish();
    EXPECT_EQ(connection.getState(), ServerConnection::kStateHandshaken);
    EXPECT_EQ(occurrences(text, "connection error"), 0) << text;
}

TEST_F(ClientConnection, WithNoServerAtAllItWritesAllThreeTextsAndStartsNoThread)
{
    server.stopListening();
    ServerConnection connection("", server.port());
    registerAll(connection);
    // Counted before the Connector exists and compared after finish, so any thread that outlived
    // the failed attempt would show as a difference.
    int threadsBefore = threadCount();
    Connector connector(connection);
    std::string text = connector.finish();

    std::size_t first = text.find("connection error trying to connect to locals");
    std::size_t second = text.find("connection error:Could not event connect to the local host");
    std::size_t third = text.find("could not connect to the server");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    // The positions prove the order as well as the presence: first the fallback is announced, then
    // it fails, then the whole attempt is given up.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(connection.getState(), ServerConnection::kStateLost);
    EXPECT_EQ(threadCount(), threadsBefore);
    // The handler was registered before initialize, so the failure is reported.
    ASSERT_EQ(handler.calls().size(), 1u);
    EXPECT_EQ(handler.calls()[0].type, rfbSocketDisconnected);
    EXPECT_TRUE(handler.calls()[0].nullBuffer);
    EXPECT_EQ(handler.calls()[0].length, 0);
}

// Here the connect itself succeeds and the close comes while the client waits for the version.
// That must count as one loss, just like a server that cannot be reached.
TEST_F(ClientConnection, AServerThatClosesBeforeItsVersionFailsTheHandshake)
{
    ServerConnection connection("", server.port());
    registerAll(connection);
    Connector connector(connection);
    ASSERT_TRUE(server.accept());
    server.closeClient();
    connector.finish();
    EXPECT_EQ(connection.getState(), ServerConnection::kStateLost);
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 1);
}

TEST_F(ClientConnection, TheClientSendsItsVersionOnlyAfterReadingTheServers)
{
    ServerConnection connection("", server.port());
    Connector connector(connection);
    ASSERT_TRUE(server.accept());
    // The short wait makes the expected silence cheap to check. The longer one is restored before
    // the handshake, which has to allow the client time to answer.
    server.setReadTimeout(100ms);
    EXPECT_TRUE(server.read(1).empty()) << "the client spoke first";
    server.setReadTimeout(3000ms);
    EXPECT_EQ(server.handshake(), "RFB 003.008\n");
    connector.finish();
    EXPECT_EQ(connection.getState(), ServerConnection::kStateHandshaken);
}

TEST_F(ClientConnection, ADifferentServerVersionIsWrittenAndTheConnectionIsUsedAnyway)
{
    auto connection = connected("RFB 003.007\n");
    EXPECT_NE(output.find("*******Protocol versions are different*********"), std::string::npos) << output;
    EXPECT_EQ(connection->getState(), ServerConnection::kStateHandshaken);
    // The state alone would not prove that the connection is usable, so a chat line is sent
    // through to the handler.
    server.send(chatMessage("still here"));
    ASSERT_TRUE(handler.waitForCalls(1));
    EXPECT_EQ(handler.calls()[0].type, rfbChat);
}

// The extension is spoken only with a server that offers it, and then both ways.
TEST_F(ClientConnection, TheExtensionIsAnsweredOnlyWhenTheServerOffersIt)
{
    RfbSeatToken token{};
    for (std::size_t i = 0; i < token.size(); ++i) {
        // The bytes differ from their neighbours and start at 200, above the range of a signed
        // char, so a swapped, shortened or sign-extended token would not compare equal. The cast
        // wraps values past 255.
        token[i] = static_cast<unsigned char>(200 + i);
    }
    RfbChatFrom from;
    from.senderId = 31;
    from.senderName = "Ann";
    from.text = "hi";
    const std::vector<Bytes> extensionMessages = {
        seatTokenMessage(token), reclaimResultMessage(RfbReclaimResult::GivenBack), chatFromMessage(from),
        turnLimitMessage({{12, 17, 25}}),
    };
    // The extension flag is the expected result of hasExtension and of the extension sends, and it
    // also selects which traffic the test exchanges.
    struct Case {
        const char* what;
        std::string offered;
        std::string answered;
        bool extension;
    };
    const std::vector<Case> cases = {
        {"extended server", RfbProtocol::extendedVersionMessage(), RfbProtocol::extendedVersionMessage(), true},
        {"base server", RfbProtocol::versionMessage(), RfbProtocol::versionMessage(), false},
    };
    // A case gets its own server, recorder and connection, because the offer is made once, in the
    // handshake. The connection is declared after the other two and so is destroyed before them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer peer;
        RecordingHandler recorder;
        ServerConnection connection("", peer.port());
        for (MsgType t : {rfbChat, rfbSeatToken, rfbReclaimResult, rfbChatFrom, rfbTurnLimit}) {
            connection.registerForOnServerResponse(t, &recorder);
        }
        Connector connector(connection);
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(peer.handshake(c.offered), c.answered);
        // Neither is a different version to the app.
        EXPECT_EQ(connector.finish().find("Protocol versions are different"), std::string::npos);
        EXPECT_EQ(connection.hasExtension(), c.extension);

        // The return value tells the caller whether the message was accepted for sending. On a
        // base connection both calls return false, and the OK sent after them is then the first
        // message the server reads.
        EXPECT_EQ(connection.sendReclaimSeat(token), c.extension);
        EXPECT_EQ(connection.sendCutAtPlace(20), c.extension);
        connection.sendOkMsg();
        if (c.extension) {
            Bytes reclaim = peer.readMessageSkippingPings();
            ASSERT_EQ(reclaim.size(), static_cast<std::size_t>(sz_rfbReclaimSeatMsg));
            EXPECT_EQ(RfbExtensionMessages::readReclaimSeat(reclaim.data()), token);
            Bytes cut = peer.readMessageSkippingPings();
            ASSERT_EQ(cut.size(), static_cast<std::size_t>(sz_rfbCutAtPlaceMsg));
            EXPECT_EQ(RfbExtensionMessages::readCutAtPlace(cut.data()), 20);
        }
        // Nothing of the extension went to a base server: the OK is next.
        EXPECT_EQ(peer.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0}));

        if (c.extension) {
            // A server never sends them on a base connection, whose framing does not know them.
            for (const Bytes& m : extensionMessages) {
                peer.send(m);
            }
            peer.send(chatMessage("sync"));
            // Four extension messages and the closing chat line make five calls. As the chat was
            // sent last and must be recorded last, the exact count also rules out duplicates.
            ASSERT_TRUE(recorder.waitForCalls(extensionMessages.size() + 1));
            auto calls = recorder.calls();
            ASSERT_EQ(calls.size(), extensionMessages.size() + 1);
            for (std::size_t i = 0; i < extensionMessages.size(); ++i) {
                EXPECT_EQ(calls[i].bytes, extensionMessages[i]);
                EXPECT_EQ(calls[i].length, static_cast<int>(extensionMessages[i].size()));
            }
            EXPECT_EQ(calls.back().type, rfbChat);
        }
        connection.closeConnection();
    }
}

TEST_F(ClientConnection, EachMessageReachesItsHandlerWithTheLengthsOfTheProtocol)
{
    auto connection = connected();
    Bytes identity = identityMessage(12, "Bob", 4);
    // The id 66001 does not fit in 16 bits, so the state carries a value that needs a wider field.
    Bytes state = encode(stateWithSeats({12, 66001}));
    Bytes rooms = roomListMessage(2);
    Bytes clients = clientListMessage({"Bob", "Ann", "Cy"});
    Bytes chat = chatMessage("hi", 7, 7);
    struct Case {
        MsgType type;
        Bytes message;
        int length;
    };
    // The lengths other than the identity's cover header and payload. Two rooms give 12 + 2 * 264
    // = 540 bytes, three clients give 12 + 3 * 40 = 132, and the chat "hi" gives 16 + 2 + 1 = 19
    // with its ending zero.
    const std::vector<Case> cases = {
        // The identity is handed over with the payload length alone; the record is at offset 8.
        {rfbClientIdentity, identity, sz_rfbClientID},
        {rfbGameState, state, static_cast<int>(state.size())},
        {rfbRoomList, rooms, 12 + 2 * 264},
        {rfbClientList, clients, 132},
        {rfbChat, chat, 19},
    };
    for (const Case& c : cases) {
        server.send(c.message);
    }
    ASSERT_TRUE(handler.waitForCalls(cases.size()));
    auto calls = handler.calls();
    ASSERT_EQ(calls.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].type, cases[i].type);
        EXPECT_EQ(calls[i].length, cases[i].length);
        // The bytes are compared whole even for the identity, whose reported length leaves out the
        // 8 bytes of header. A handler that treats that length as the message size would miss the
        // end of the record.
        EXPECT_EQ(calls[i].bytes, cases[i].message);
    }
    // The record starts with the id as a 32-bit integer at offset 8, and the name follows at 12.
    EXPECT_EQ(WireBytes::getInt32(&calls[0].bytes[8]), 12);
    EXPECT_STREQ(&calls[0].bytes[12], "Bob");
}

TEST_F(ClientConnection, AServerPingUpdatesTheLastPingTimeAndReachesNoHandler)
{
    // The clock must be set before connecting, so that the first recorded time is 1000 and not the
    // system's time.
    Clock::setManual(1000);
    auto connection = connected();
    // Waiting for the first value keeps the advance below from being mistaken for it. Only the
    // server's ping can then move the time to 1030.
    ASSERT_TRUE(eventually([&] { return connection->getLastPingTime() == 1000; }));
    Clock::advance(30);
    server.send(ping());
    // A chat line behind the ping shows the ping has been read.
    server.send(chatMessage("after"));
    ASSERT_TRUE(handler.waitForCalls(1));
    EXPECT_EQ(connection->getLastPingTime(), 1030);
    EXPECT_EQ(handler.count(rfbPing), 0);
    EXPECT_EQ(handler.calls().size(), 1u);
}

// The types that travel only to the server are the interesting ones. If 16 were framed as the
// 8-byte OK message, it would take the four bytes after it and the first three of the chat, and
// the chat would be lost.
TEST_F(ClientConnection, BytesOfUnknownTypesAreSkippedOneByOne)
{
    auto connection = connected();
    // 99 is no type; 15, 16, 17, 19 travel only to the server; 10 never travels.
    server.send({99, 15, 16, 17, 19, 10, 0});
    server.send(chatMessage("ok"));
    ASSERT_TRUE(handler.waitForCalls(1));
    EXPECT_EQ(handler.calls()[0].type, rfbChat);
    EXPECT_EQ(handler.calls()[0].length, 19);
}

TEST_F(ClientConnection, AnOverlongChatIsConsumedAndDroppedAndReadingGoesOn)
{
    auto connection = connected();
    // The arguments are the type, the header size, the payload length claimed and the payload
    // bytes really present. This chat is complete, so the client can step over exactly 1500 bytes
    // and find the next header.
    server.send(withLength(rfbChat, 16, 1500, 1500));
    server.send(chatMessage("next"));
    ASSERT_TRUE(handler.waitForCalls(1));
    // The length 21 is 16 bytes of header, four letters and the ending zero, so the call belongs
    // to "next" and not to the dropped line.
    EXPECT_EQ(handler.calls()[0].length, 21);
    EXPECT_EQ(handler.calls().size(), 1u);
}

TEST_F(ClientConnection, AMessageWithoutAHandlerEndsTheReadingLoop)
{
    auto connection = std::make_unique<ServerConnection>("", server.port());
    // Only chat has a handler, so the room list sent first is well formed but has nowhere to go.
    // The chat behind it would be delivered if reading went on.
    connection->registerForOnServerResponse(rfbChat, &handler);
    Connector connector(*connection);
    ASSERT_TRUE(server.accept());
    server.handshake();
    connector.finish();
    server.send(roomListMessage(0));
    server.send(chatMessage("never read"));
    // The connection ends there: the pings stop, and nothing after reaches a handler.
    server.setReadTimeout(200ms);
    // Reads away pings already on their way until a read comes back empty. An empty read can also
    // be a mere pause, which is why the close is checked separately.
    EXPECT_TRUE(eventually([&] { return server.readMessage().empty(); }));
    EXPECT_TRUE(server.seesClose());
    connection->closeConnection();
    EXPECT_EQ(handler.calls().size(), 0u);
}

// Bytes no server would send, the same in every run.
Bytes garbage(int n)
{
    Bytes out;
    // A linear congruential generator with a fixed start; unsigned arithmetic wraps, so the
    // sequence is the same everywhere. Bits 16 to 23 are used because the lowest bits of such a
    // generator repeat quickly. The first step gives 3554416254, and so the byte 220.
    unsigned value = 12345;
    for (int i = 0; i < n; ++i) {
        value = value * 1103515245u + 12345u;
        out.push_back(static_cast<char>(value >> 16));
    }
    return out;
}

// Whatever the server sends, the client neither crashes nor starts a thread; closing returns.
TEST_F(ClientConnection, BrokenStreamsEndTheConnectionCleanly)
{
    // When serverCloses is false, the length itself is bad and the client has to hang up unasked.
    // When it is true, the input may just look unfinished, and the client would go on waiting for
    // the rest if the server stayed.
    struct Case {
        const char* what;
        Bytes bytes;
        bool serverCloses;
    };
    const std::vector<Case> cases = {
        {"a payload length beyond the buffer", withLength(rfbGameState, 23, 20000, 0), false},
        {"a negative payload length", withLength(rfbClientList, 12, -40, 0), false},
        {"a header cut short", Bytes{13, 0, 0, 0, 100, 0}, true},
        {"a payload cut short", withLength(rfbChat, 16, 200, 50), true},
        {"an identity whose length exceeds the buffer", withLength(rfbClientIdentity, 8, 9993, 0), false},
        {"garbage, then the server leaves", garbage(3000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer peer;
        RecordingHandler recorder;
        // The inner block destroys the connection before the threads are counted again. The
        // recorder stands outside it, so its calls can still be read and the handler outlives the
        // connection.
        int threadsBefore = threadCount();
        {
            ServerConnection connection("", peer.port());
            for (MsgType t : {rfbSocketDisconnected, rfbClientIdentity, rfbGameState, rfbRoomList,
                              rfbClientList, rfbChat}) {
                connection.registerForOnServerResponse(t, &recorder);
            }
            Connector connector(connection);
            ASSERT_TRUE(peer.accept());
            peer.handshake();
            connector.finish();
            peer.send(c.bytes);
            if (c.serverCloses) {
                peer.closeClient();
            } else {
                // A bad length closes the connection from the client's side.
                EXPECT_TRUE(peer.seesClose());
            }
            connection.closeConnection();
        }
        EXPECT_EQ(threadCount(), threadsBefore);
        // The number of loss reports is left open here. What matters is that no part of a broken
        // stream is delivered as a message.
        for (const auto& call : recorder.calls()) {
            EXPECT_EQ(call.type, rfbSocketDisconnected) << "a broken message reached a handler";
        }
    }
}

TEST_F(ClientConnection, PingsGoOutOnceASecondWhileEnabledAndStopWhilePaused)
{
    Clock::setManual(5000);
    auto connection = connected();
    // The first goes out with the version text.
    EXPECT_EQ(server.readMessage(), ping());
    server.setReadTimeout(100ms);
    // The manual clock has not moved, so no real waiting time can make another ping due.
    EXPECT_TRUE(server.readMessage().empty()) << "a second ping within the same second";
    // One advance of a second must produce one ping. The timeout is raised again because a ping is
    // now expected, not silence.
    for (int i = 0; i < 3; ++i) {
        Clock::advance(1);
        server.setReadTimeout(3000ms);
        EXPECT_EQ(server.readMessage(), ping());
    }
    connection->pausePingThread();
    EXPECT_FALSE(connection->isPingEnabled());
    // Five seconds pass without a single byte, and pings missed during the pause are not sent at
    // that time. After the resume one is due at once, without moving the clock again.
    Clock::advance(5);
    server.setReadTimeout(100ms);
    EXPECT_TRUE(server.read(1).empty());
    connection->resumePingThread();
    server.setReadTimeout(3000ms);
    EXPECT_EQ(server.readMessage(), ping());
}

TEST_F(ClientConnection, PausedPingsWatchNoSilenceAndTheLossIsReportedOnResume)
{
    Clock::setManual(5000);
    auto connection = connected();
    EXPECT_EQ(connection->getLastPingTime(), 5000);
    connection->pausePingThread();
    // Sixty seconds is past the fifty that are tolerated, so only the pause can be keeping the
    // loss back.
    Clock::advance(60);
    for (int i = 0; i < 10; ++i) {
        updateConnections();
    }
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 0);
    EXPECT_EQ(connection->getState(), ServerConnection::kStateHandshaken);
    connection->resumePingThread();
    // One update is enough: the silence is measured from the last ping at 5000 and the pause does
    // not restart it, so the loss is reported immediately.
    updateConnections();
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 1);
    EXPECT_EQ(connection->getState(), ServerConnection::kStateLost);
}

TEST_F(ClientConnection, SilenceOfFiftySecondsIsToleratedAndMoreIsReportedEverySecond)
{
    Clock::setManual(5000);
    auto connection = connected();
    EXPECT_EQ(connection->getLastPingTime(), 5000);
    // Exactly fifty seconds is still within the limit, and repeated updates at that moment must
    // not change the outcome.
    Clock::advance(50);
    for (int i = 0; i < 10; ++i) {
        updateConnections();
    }
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 0);
    // At 51, 52 and 53 seconds of silence the count must be 1, 2 and 3. The second update within
    // the same second shows that reports follow the clock and not the number of updates.
    for (int second = 1; second <= 3; ++second) {
        Clock::advance(1);
        updateConnections();
        updateConnections();
        EXPECT_EQ(handler.count(rfbSocketDisconnected), second);
    }
    EXPECT_EQ(connection->getState(), ServerConnection::kStateLost);
    // A ping from the server ends the reports, but the state stays lost.
    server.send(ping());
    ASSERT_TRUE(eventually([&] { return connection->getLastPingTime() == 5053; }));
    // The count is taken after the ping has been noticed, at 5000 + 50 + 3 = 5053. One second
    // later the silence is only one second long, so no report may be added.
    const int reports = handler.count(rfbSocketDisconnected);
    Clock::advance(1);
    updateConnections();
    EXPECT_EQ(handler.count(rfbSocketDisconnected), reports);
    EXPECT_EQ(connection->getState(), ServerConnection::kStateLost);
}

TEST_F(ClientConnection, EverySendWritesItsExactMessage)
{
    auto connection = connected();
    // Keeps anything the constructor prints out of the test's output; the captured text is
    // dropped.
    testing::internal::CaptureStdout();
    RfbClientInfo me(5, "Bob", "fbid", 4);
    testing::internal::GetCapturedStdout();
    RfbChatMsgClass line;
    line.text = "hi";

    connection->RequestClientInfo(&me);
    Bytes identity = server.readMessageSkippingPings();
    // The message is 8 bytes of header and a 40-byte record, and only the 40 is written as its
    // length. Inside, the id is at 8, the name at 12, the next text at 28, and the last byte holds
    // the 4.
    ASSERT_EQ(identity.size(), 48u);
    EXPECT_EQ(identity[0], rfbClientIdentity);
    EXPECT_EQ(WireBytes::getInt32(&identity[4]), 40);
    EXPECT_EQ(WireBytes::getInt32(&identity[8]), 5);
    EXPECT_STREQ(&identity[12], "Bob");
    EXPECT_STREQ(&identity[28], "fbid");
    EXPECT_EQ(identity[47], 4);

    connection->requestRoomList();
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    connection->requestJoinRoom(7, 2);
    // The arguments go out in reverse: the second one, 2, is at offset 8 and the first one, 7, at
    // offset 12. Integers are sent with the lowest byte first.
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({19, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0}));

    // Only the low 8 bits of the card id go out.
    connection->sendMoveCardMsg(256 + 33, 12, -8, false, true);
    // The id 256 + 33 is cut to 33 and comes after the two coordinates, at offset 16. The negative
    // coordinate -8 goes out as a 32-bit two's complement number, and the two flags take one byte
    // each.
    EXPECT_EQ(server.readMessageSkippingPings(),
              Bytes({15, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, -8, -1, -1, -1, 33, 0, 1}));

    connection->sendOkMsg();
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({16, 0, 0, 0, 0, 0, 0, 0}));

    connection->sendChatMsg(line);
    // The length field says 3 for "hi", because the ending zero is sent and counted. With the 16
    // bytes of header the message has 19 bytes.
    EXPECT_EQ(server.readMessageSkippingPings(), Bytes({23, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'i', 0}));
}

TEST_F(ClientConnection, ChatLinesAndPingsQueuedTogetherArriveWhole)
{
    Clock::setManual(5000);
    auto connection = connected();
    RfbChatMsgClass line;
    line.text = std::string(50, 'x');
    // The server reads nothing until the 300 lines have been handed over, about 20 kilobytes, so
    // messages can pile up and a ping written into the middle of a line would break the framing.
    constexpr int kLines = 300;
    for (int i = 0; i < kLines; ++i) {
        connection->sendChatMsg(line);
        if (i % 50 == 0) {
            // A ping joins the queue between the lines.
            Clock::advance(1);
            updateConnections();
        }
    }
    int chats = 0;
    int pings = 0;
    while (chats < kLines) {
        Bytes m = server.readMessage();
        ASSERT_FALSE(m.empty()) << "after " << chats << " lines and " << pings << " pings";
        if (m == ping()) {
            ++pings;
            continue;
        }
        // A whole line is 16 + 50 + 1 = 67 bytes. The text can be read as a C string from offset
        // 16 because the last byte is the ending zero.
        ASSERT_EQ(m.size(), 67u);
        ASSERT_EQ(std::string(&m[16]), line.text);
        ++chats;
    }
    EXPECT_GE(pings, 6);
}

TEST_F(ClientConnection, AFailedSendReportsTheLoss)
{
    auto connection = connected();
    // With pings paused, the test's own sends are what runs into the closed socket, not a ping.
    connection->pausePingThread();
    server.closeClient();
    // The first send after the peer has closed can still succeed, since the system accepts the
    // bytes before it learns that nobody reads them. The send is therefore repeated until the loss
    // appears, and it must be reported once however many sends it took.
    EXPECT_TRUE(eventually([&] {
        connection->sendOkMsg();
        return handler.count(rfbSocketDisconnected) > 0;
    }));
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 1);
    EXPECT_EQ(connection->getState(), ServerConnection::kStateLost);
}

TEST_F(ClientConnection, TheConnectionRunsOnNoThreadOfItsOwnAndClosesAtOnce)
{
    int threadsBefore = threadCount();
    auto connection = connected();
    // Compared while the connection is open and handshaken, so this shows that a working
    // connection adds no thread, not merely that closing ends one.
    EXPECT_EQ(threadCount(), threadsBefore);
    connection->closeConnection();
    EXPECT_TRUE(server.seesClose());
    // Closing again, and destroying, are harmless.
    connection->closeConnection();
    connection.reset();
}

// The server closing, or a stream that cannot be framed, is a loss the player must hear about, once;
// a close made on this side is not.
TEST_F(ClientConnection, TheServerClosingReportsTheLossOnce)
{
    // The end function receives both sides, so a case can end the connection from either. The
    // losses field is the exact number of reports expected.
    struct Case {
        const char* what;
        std::function<void(FakeServer&, ServerConnection&)> end;
        int losses;
    };
    const std::vector<Case> cases = {
        {"the server closes", [](FakeServer& peer, ServerConnection&) { peer.closeClient(); }, 1},
        {"a payload length beyond the buffer",
         [](FakeServer& peer, ServerConnection&) { peer.send(withLength(rfbGameState, 23, 20000, 0)); }, 1},
        {"this side closes", [](FakeServer&, ServerConnection& connection) { connection.closeConnection(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer peer;
        RecordingHandler recorder;
        ServerConnection connection("", peer.port());
        connection.registerForOnServerResponse(rfbSocketDisconnected, &recorder);
        Connector connector(connection);
        ASSERT_TRUE(peer.accept());
        peer.handshake();
        connector.finish();
        c.end(peer, connection);
        // Waits for one report too many, so with the right count it runs the full 200 ms and gives
        // a late duplicate time to show. Its result is ignored because the next line makes the
        // check.
        eventually([&] { return recorder.count(rfbSocketDisconnected) > c.losses; }, 200ms);
        EXPECT_EQ(recorder.count(rfbSocketDisconnected), c.losses);
        if (c.losses > 0) {
            EXPECT_EQ(connection.getState(), ServerConnection::kStateLost);
        }
        connection.closeConnection();
    }
}

TEST_F(ClientConnection, ClosingDuringTheHandshakeEndsItWithoutALoss)
{
    ServerConnection connection("", server.port());
    registerAll(connection);
    Connector connector(connection);
    ASSERT_TRUE(server.accept());
    // The server never sends its version: the handshake waits until the close.
    for (int i = 0; i < 10; ++i) {
        // Updates while the version is outstanding must neither complete the handshake nor report
        // a loss.
        updateConnections();
    }
    connection.closeConnection();
    connector.finish();
    EXPECT_NE(connection.getState(), ServerConnection::kStateHandshaken);
    // The player chose to close, so this differs from a server that closes at the same stage,
    // which is reported once.
    EXPECT_EQ(handler.count(rfbSocketDisconnected), 0);
    EXPECT_TRUE(server.seesClose());
}

TEST_F(ClientConnection, ClosingBeforeInitializeKeepsItFromConnecting)
{
    ServerConnection connection("", server.port());
    // The close comes before the Connector starts, and it has to be remembered: no connection
    // reaches the server, no text is written and the state stays at its starting value.
    connection.closeConnection();
    Connector connector(connection);
    std::string text = connector.finish();
    EXPECT_FALSE(server.hasPendingConnection(50ms));
    EXPECT_EQ(connection.getState(), ServerConnection::kStateConnecting);
    EXPECT_EQ(text, "");
}

} // namespace

// With the player's key, a connection on the extension asks for a challenge straight after the
// handshake, answers it with a proof that verifies, and keeps the server's answer; the server's
// notes of recorded deals need no handler. Without the extension it sends none of it.
TEST_F(ClientConnection, ProvesThePlayersKeyOnlyOnTheExtension)
{
    const PlayerKey key = PlayerKey::generate();
    // Signs exactly the challenge it is given and sends the public key along with the signature.
    // It holds the key by reference, so the key is declared before both connections that use it.
    const auto prover = [&](const RfbKeyChallengeBytes& challenge) {
        return RfbKeyProofMsg{key.publicKey(), key.sign(challenge)};
    };
    {
        ServerConnection connection("", server.port());
        // Set before the Connector starts, because the request for a challenge follows the
        // handshake directly.
        connection.setKeyProver(prover);
        registerAll(connection);
        Connector connector(connection);
        ASSERT_TRUE(server.accept());
        ASSERT_EQ(server.handshake(RfbProtocol::extendedVersionMessage()), RfbProtocol::extendedVersionMessage());
        connector.finish();
        const Bytes ask = server.readMessageSkippingPings();
        ASSERT_FALSE(ask.empty());
        EXPECT_EQ(static_cast<unsigned char>(ask[0]), rfbKeyChallenge);

        RfbKeyChallengeMsg challenge;
        // The bytes are fixed by the test, so the signature can be checked below against what was
        // really sent.
        challenge.challenge.fill(0x42);
        const std::string bytes = MessageCodec::encoded(challenge);
        server.send(Bytes(bytes.begin(), bytes.end()));
        Bytes answer;
        // The client handles incoming bytes in update, so a try runs it first and then looks for
        // the answer.
        ASSERT_TRUE(eventually([&] {
            connection.update();
            return !(answer = server.readMessageSkippingPings()).empty();
        }));
        const std::optional<RfbMessage> proof = MessageCodec::decode(std::span<const char>(answer.data(), answer.size()));
        ASSERT_TRUE(proof);
        // The pointer leads into the decoded message, which has to stay alive while the proof is
        // checked. It is null if the client answered with another type.
        const auto* p = std::get_if<RfbKeyProofMsg>(&*proof);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->publicKey, key.publicKey());
        EXPECT_TRUE(PlayerKey::verify(p->publicKey, challenge.challenge, p->signature));

        // Both notes go out in one send, so the client has to find the second message right behind
        // the first.
        std::string notes = MessageCodec::encoded(RfbKeyResultMsg{RfbKeyResult::Accepted}) +
                            MessageCodec::encoded(RfbDealRecordedMsg{7, 1});
        server.send(Bytes(notes.begin(), notes.end()));
        EXPECT_TRUE(eventually([&] {
            connection.update();
            return connection.keyResult() == RfbKeyResult::Accepted;
        }));
        // The result may be seen before the second note is processed. These extra updates give it
        // time, and the connection must remain open although no handler takes rfbDealRecorded.
        for (int i = 0; i < 5; ++i) {
            connection.update();
        }
        EXPECT_EQ(connection.getState(), ServerConnection::kStateHandshaken) << "still open";
        EXPECT_EQ(handler.count(rfbDealRecorded), 0);
        connection.closeConnection();
        // The same server accepts the second connection below, so it lets go of its first client
        // here.
        server.closeClient();
        connector.finish();
        forgetConnection(connection);
    }
    ServerConnection base("", server.port());
    base.setKeyProver(prover);
    Connector connector(base);
    ASSERT_TRUE(server.accept());
    ASSERT_EQ(server.handshake(RfbProtocol::versionMessage()), RfbProtocol::versionMessage());
    connector.finish();
    // Shortens the wait for a message that must not come. Pings are skipped while reading, so an
    // empty result means that nothing else was sent.
    server.setReadTimeout(300ms);
    const Bytes first = server.readMessageSkippingPings();
    EXPECT_TRUE(first.empty()) << "nothing of the extension to a base server";
    // A request for an extension feature is refused on the spot, and no key result exists because
    // no proof was ever asked for.
    EXPECT_FALSE(base.requestLeaderboard());
    EXPECT_FALSE(base.keyResult());
}
