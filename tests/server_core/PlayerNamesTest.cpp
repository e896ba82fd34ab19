/*
 * Joins clients under awkward names and checks the names and chat text the server sends back out.
 * The name tests read the server's own messages, a client list or an identity answer, so they
 * check what other people would be shown. The chat test sends one line from one seated client and
 * reads it at the other.
 */
#include "ServerFixture.h"

#include <memory>

namespace {

// U+FFFD in UTF-8, three bytes long, so text grows when single bad bytes are replaced by it.
const std::string R = "\xef\xbf\xbd";

class PlayerNamesAtTheTable : public ServerFixture {
protected:
    // The names in the next client list `c` receives, in list order.
    static std::vector<std::string> namesIn(TestClient& c)
    {
        std::vector<std::string> names;
        std::optional<WireMessage> list = c.expect(rfbClientList);
        // EXPECT, since ASSERT cannot be used in a function that returns a value; without a list
        // the result is empty.
        EXPECT_TRUE(list);
        if (list) {
            for (const RfbClientInfo& info : list->clientList().clients) {
                names.emplace_back(info.name);
            }
        }
        return names;
    }
};

// Each bad byte gives one replacement: the unfinished \xe2\x82 becomes two, while the complete
// \xe2\x82\xac stays whole.
TEST_F(PlayerNamesAtTheTable, DirtyEmptyAndCopiedNamesReachNobodyAsTyped)
{
    struct Case {
        std::string first;
        std::string second;
        std::vector<std::string> shown;
    } cases[] = {
        {"\x1b[2Jx\ny", "Bob", {R + "[2Jx" + R + "y", "Bob"}},
        {"", "   ", {"Player", "Player 2"}},
        {"Ann", "Ann", {"Ann", "Ann 2"}},
        // A copy cut to fit the wire still differs, and no character is cut in two.
        {"abcdefghijklmnop", "abcdefghijklmnop", {"abcdefghijklmnop", "abcdefghijklmn 2"}},
        {"\xff\xfe\xe2\x82", "ok\xe2\x82\xac", {R + R + R + R, "ok\xe2\x82\xac"}},
    };
    for (const Case& c : cases) {
        TestClient a(port_);
        a.joinAs(c.first, rfbJoinModeOpponent);
        TestClient b(port_);
        b.joinAs(c.second, rfbJoinModeOpponent);
        // Skips the list from before the second join, so that namesIn reads the one with both
        // names.
        ASSERT_TRUE(a.expect(rfbClientList));
        EXPECT_EQ(namesIn(a), c.shown) << c.shown[0];
        EXPECT_EQ(namesIn(b), c.shown) << c.shown[0];
        a.close();
        b.close();
        // Both must be gone before the next pair joins, or leftover names could change the
        // numbering.
        ASSERT_TRUE(eventually([&] { return server_->openConnections() == 0; }));
    }
}

TEST_F(PlayerNamesAtTheTable, ANameStaysWhileItsPersonSitsAtTheTable)
{
    TestClient a(port_);
    TestClient b(port_);
    seatAnnAndBob(a, b);

    // "Bob" again must not count as a copy of itself and become "Bob 2".
    for (const std::string& rename : {std::string("Bob"), std::string(""), std::string("\x1b[31mX")}) {
        b.sendIdentity(rename);
        std::optional<WireMessage> answer = b.expect(rfbClientIdentity);
        ASSERT_TRUE(answer);
        // The record the server keeps, and lists to the table, is the one it answers with.
        EXPECT_EQ(std::string(answer->bytes.data() + 12, 4), std::string("Bob\0", 4)) << rename;
    }
}

TEST_F(PlayerNamesAtTheTable, ACleanedChatLineStillFitsWhatEveryClientReads)
{
    TestClient a(port_);
    TestClient b(port_);
    seatAnnAndBob(a, b);
    // Replacing every byte would triple the line, so it has to be cut as well.
    a.sendChat(std::string(rfbMaxChatPayload - 1, '\xff'));
    std::optional<WireMessage> line = b.expect(rfbChat);
    ASSERT_TRUE(line);
    const std::string text = line->chat().text;
    // The added one is the terminating null.
    EXPECT_LE(text.size() + 1, static_cast<std::size_t>(rfbMaxChatPayload));
    EXPECT_EQ(text.size() % R.size(), 0u);
    // Rules out an empty text, which would pass both checks above.
    EXPECT_EQ(text.substr(0, 6), R + R);
}

} // namespace
