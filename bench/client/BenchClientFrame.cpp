// The client's network handling of one frame at a busy table: the game manager's update, which
// polls the transport, cuts and decodes what arrived through the codec, updates the view of the
// table and tells the layers (here one listener that reads the view). The server is played by the
// benchmark on the other end of the in-memory pair, so the figures are the client's alone.
//
// Prints the median and the 99th percentile of the frame's handling, for a frame that brings
//   busy:  a whole game state, the client list, a chat line, the turn limits and a ping;
//   state: one game state;
//   idle:  nothing.
#include "engine/UserDefault.h"
#include "model/HandIds.h"
#include "model/RFBGameStateClass.h"
#include "net/MemoryPipe.h"
#include "net/MessageCodec.h"
#include "net/RfbProtocol.h"
#include "net/StreamTransport.h"
#include "screens/GameManager.h"
#include "screens/GameView.h"
#include "screens/GameViewListener.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMe = 12;
constexpr int kBot = 66001;

// What a layer does with the news: reads the part that changed.
class ReadingListener : public GameViewListener {
public:
    void gameViewChanged(const GameView& view, Change change) override
    {
        switch (change) {
        case Change::State:
            m_seen += view.state.hands.size();
            break;
        case Change::Clients:
            m_seen += static_cast<std::size_t>(view.clients.count);
            break;
        default:
            ++m_seen;
            break;
        }
    }
    std::size_t seen() const { return m_seen; }

private:
    std::size_t m_seen = 0;
};

// A game in the middle of pegging, as the server sends it to the player's seat.
RFBGameStateClass pegging()
{
    RFBGameStateClass s;
    s.setGameStage(STAGE_PEGGING);
    s.createNewHandWithId(kMe, true, false);
    s.createNewHandWithId(kBot, true, true);
    for (int c : {1, 15, 29, 43}) {
        s.MoveCard(c, kMe, false, true);
    }
    for (int c : {2, 16, 30}) {
        s.MoveCard(c, kBot, false, false);
    }
    for (int c : {3, 17, 31}) {
        s.MoveCard(c, HAND_TABLE, true, true);
    }
    for (int c : {4, 18, 32, 44}) {
        s.MoveCard(c, HAND_CRIB, false, false);
    }
    RFBHandClass line;
    line.setHandId(kMe);
    line.textId = 3;
    line.score = 2;
    s.addScoreHand(line);
    s.setCurrentTurnPlayerId(kMe);
    s.setCribberId_(kBot);
    return s;
}

std::string busyFrame()
{
    RFBClientListClass list;
    list.addClient(RfbClientInfo(kMe, "Bob", "fbid", 4));
    list.addClient(RfbClientInfo(kBot, "Computer", "", 6));
    RfbChatMsgClass line;
    line.text = "nice run";
    return MessageCodec::encoded(RfbGameStateMsg{pegging()}) + MessageCodec::encoded(RfbClientListMsg{list}) +
           MessageCodec::encoded(RfbChatMsg{line}) +
           MessageCodec::encoded(RfbTurnLimitMsg{{RfbTurnLimitEntry{kMe, 17, 25}}}) +
           MessageCodec::encoded(RfbPingMsg{});
}

struct Figures {
    double median;
    double p99;
};

Figures run(GameManager& manager, ByteStream& server, const std::string& frame, int frames)
{
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(frames));
    char drain[65536];
    for (int i = 0; i < frames; ++i) {
        if (!frame.empty()) {
            server.write(frame.data(), frame.size());
        }
        const auto start = std::chrono::steady_clock::now();
        manager.update(0.016f);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        // What the client sent (its pings) is taken off the pair, as the server would.
        std::size_t got = 0;
        while (server.read(drain, sizeof drain, got) == IoResult::Done) {
        }
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    engine::UserDefault::getInstance()->useMemory();
    auto [client, server] = MemoryPipe::make();
    GameManager manager;
    manager.setLocalServer([client = client] { return std::make_unique<StreamTransport>(client); });
    ReadingListener listener;
    manager.addListener(&listener);
    manager.triggerConnection();
    const std::string version = RfbProtocol::extendedVersionMessage();
    server->write(version.data(), version.size());
    const std::string identity = MessageCodec::encoded(RfbClientIdentityMsg{RfbClientInfo(kMe, "Bob", "fbid", 4)});
    server->write(identity.data(), identity.size());
    // The game manager's own lines (the identity's) go nowhere while it is measured.
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (int i = 0; i < 10; ++i) {
        manager.update(0.016f);
    }
    const Figures busy = run(manager, *server, busyFrame(), frames);
    const Figures state = run(manager, *server, MessageCodec::encoded(RfbGameStateMsg{pegging()}), frames);
    const Figures idle = run(manager, *server, std::string(), frames);
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(null);
    close(savedOut);
    const bool connected = manager.getConnection() != nullptr &&
                           manager.getConnection()->getState() == ServerConnection::kStateHandshaken;
    std::printf("client network handling per frame, %d frames each (connected: %s, view reads %zu)\n",
                 frames, connected ? "yes" : "NO", listener.seen());
    std::printf("  busy  (state + list + chat + limits + ping): median %.2f us, p99 %.2f us\n", busy.median,
                 busy.p99);
    std::printf("  state (one game state):                     median %.2f us, p99 %.2f us\n", state.median,
                 state.p99);
    std::printf("  idle  (nothing arrived):                    median %.2f us, p99 %.2f us\n", idle.median,
                 idle.p99);
    return connected ? 0 : 1;
}
