#include "server/AdminDoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DoorCase {
    const char* why;
    std::vector<HttpHeader> headers;
    bool admitted;
};

// A machine whose interfaces hold these two addresses.
bool fakeMachineAddress(std::string_view literal)
{
    return literal == "192.168.1.20" || literal == "[2001:db8::5]";
}

void expectDoor(const std::string& listenAddress, const std::vector<DoorCase>& cases)
{
    const AdminDoor door(listenAddress, fakeMachineAddress);
    for (const DoorCase& c : cases) {
        EXPECT_EQ(door.admits(c.headers), c.admitted) << listenAddress << ": " << c.why;
    }
}

} // namespace

TEST(AdminDoor, OnLoopbackAdmitsProgramsOnTheMachineAndNoWebPage)
{
    expectDoor("127.0.0.1", {
        {"curl by name", {{"Host", "localhost:8081"}, {"User-Agent", "curl/8.5"}, {"Accept", "*/*"}}, true},
        {"curl by address", {{"Host", "127.0.0.1:8081"}}, true},
        {"no port", {{"Host", "localhost"}}, true},
        {"IPv6 loopback", {{"Host", "[::1]:8081"}}, true},
        {"case of names", {{"host", "LocalHost:8081"}}, true},
        {"an old script without Host", {}, true},
        {"the operator typed the address", {{"Host", "localhost:8081"}, {"Sec-Fetch-Site", "none"}}, true},
        {"a page of the interface itself",
         {{"Host", "127.0.0.1:8081"}, {"Origin", "http://127.0.0.1:8081"}, {"Referer", "http://127.0.0.1:8081/status?x"}},
         true},

        {"rebinding name", {{"Host", "rebind.attacker.example"}}, false},
        {"rebinding name with the port", {{"Host", "rebind.attacker.example:8081"}}, false},
        {"loopback look-alikes", {{"Host", "localhost.attacker.example"}}, false},
        {"address look-alike", {{"Host", "127.0.0.1.nip.io:8081"}}, false},
        {"the unspecified address", {{"Host", "0.0.0.0:8081"}}, false},
        {"another address of the machine", {{"Host", "192.168.1.20:8081"}}, false},
        {"empty Host", {{"Host", ""}}, false},
        {"port that is no number", {{"Host", "localhost:80x"}}, false},
        {"empty port", {{"Host", "localhost:"}}, false},
        {"user part", {{"Host", "localhost:8081@attacker.example"}}, false},
        {"unclosed bracket", {{"Host", "[::1"}}, false},
        {"two Host headers", {{"Host", "localhost"}, {"Host", "attacker.example"}}, false},

        {"cross-site fetch", {{"Host", "localhost:8081"}, {"Origin", "http://attacker.example"}}, false},
        {"opaque origin", {{"Host", "localhost:8081"}, {"Origin", "null"}}, false},
        {"another port on the machine", {{"Host", "localhost:8081"}, {"Origin", "http://localhost:3000"}}, false},
        {"origin with a different name", {{"Host", "localhost:8081"}, {"Origin", "http://127.0.0.1:8081"}}, false},
        {"origin over https", {{"Host", "localhost:8081"}, {"Origin", "https://localhost:8081"}}, false},
        {"origin with a longer host", {{"Host", "localhost:8081"}, {"Origin", "http://localhost:80812"}}, false},
        {"origin without Host", {{"Origin", "http://localhost:8081"}}, false},
        {"image tag", {{"Host", "localhost:8081"}, {"Referer", "http://attacker.example/page.html"}}, false},
        {"referrer with user part",
         {{"Host", "localhost:8081"}, {"Referer", "http://localhost:8081@attacker.example/"}}, false},
        {"second origin header", {{"Host", "localhost:8081"}, {"Origin", "http://localhost:8081"}, {"origin", "null"}},
         false},
        {"cross-site", {{"Host", "localhost:8081"}, {"Sec-Fetch-Site", "cross-site"}}, false},
        {"same-site", {{"Host", "localhost:8081"}, {"Sec-Fetch-Site", "same-site"}}, false},
        {"same-origin", {{"Host", "localhost:8081"}, {"Sec-Fetch-Site", "same-origin"}}, false},
    });
}

TEST(AdminDoor, OnAnotherAddressAdmitsThatAddressAndLoopback)
{
    expectDoor("192.168.1.20", {
        {"the listening address", {{"Host", "192.168.1.20:8081"}}, true},
        {"loopback", {{"Host", "localhost:8081"}}, true},
        {"a page on it", {{"Host", "192.168.1.20:8081"}, {"Origin", "http://192.168.1.20:8081"}}, true},
        {"another address", {{"Host", "192.168.1.21:8081"}}, false},
        {"a name for it", {{"Host", "myserver.lan:8081"}}, false},
    });
    expectDoor("::1", {
        {"bracketed", {{"Host", "[::1]:8081"}}, true},
        {"bare IPv6 is no host", {{"Host", "::1"}}, false},
    });
    expectDoor("fe80::1", {
        {"bracketed", {{"Host", "[FE80::1]:8081"}}, true},
    });
}

TEST(AdminDoor, OnEveryAddressAdmitsTheMachinesAddressLiteralsButNoNameAndNoOtherLiteral)
{
    for (const std::string listen : {"0.0.0.0", "", "::"}) {
        expectDoor(listen, {
            {"an address of the machine", {{"Host", "192.168.1.20:8081"}}, true},
            {"an IPv6 address of the machine", {{"Host", "[2001:db8::5]:8081"}}, true},
            {"an address elsewhere", {{"Host", "8.8.8.8"}}, false},
            {"an IPv6 address elsewhere", {{"Host", "[2001:db8::1]:8081"}}, false},
            {"loopback", {{"Host", "localhost"}}, true},
            {"a name", {{"Host", "myserver.lan:8081"}}, false},
            {"rebinding name", {{"Host", "rebind.attacker.example:8081"}}, false},
            {"the unspecified address", {{"Host", "0.0.0.0:8081"}}, false},
            {"the unspecified IPv6 address", {{"Host", "[::]:8081"}}, false},
            {"cross-site", {{"Host", "192.168.1.20:8081"}, {"Origin", "http://attacker.example"}}, false},
        });
    }
}

TEST(AdminDoor, TheMachinesOwnAddressesAreReadFromItsInterfaces)
{
    EXPECT_TRUE(isThisMachinesAddress("127.0.0.1"));
    for (const char* elsewhere : {"8.8.8.8", "[2001:db8::1]", "0.0.0.0", "127.0.0.1x", "[::1", "myserver.lan"}) {
        EXPECT_FALSE(isThisMachinesAddress(elsewhere)) << elsewhere;
    }
    const AdminDoor door("0.0.0.0");
    EXPECT_TRUE(door.admits({{"Host", "127.0.0.1:8081"}}));
    EXPECT_FALSE(door.admits({{"Host", "8.8.8.8"}}));
    EXPECT_FALSE(door.admits({{"Host", "[2001:db8::1]:8081"}}));
}
