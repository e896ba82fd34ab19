/*
 * Runs the HTTP client against small servers on the loopback address and checks what its callbacks
 * receive. A request is fetched in the background, but its completion waits until the director
 * steps a frame, so the tests first wait for the client to go idle and then step once. The
 * callbacks copy what they get into a record owned by the test, whose call count reveals
 * completions that are missing, early or repeated. Other tests cover stalls, timeouts, refused
 * addresses, destroyed clients, and a fake responder that replaces the network.
 */
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine_services/TestHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

using engine::HttpClient;
using engine::HttpResponse;

namespace {

// A port on 127.0.0.1 that nothing listens on: bound, read back, closed.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still zero, which asks the system to pick a free one; getsockname
    // then tells which it was.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// What one callback received. It is filled through a reference, so it has to outlive any
// completion that can still be delivered.
struct Completion {
    int calls = 0;
    HttpClient* client = nullptr;
    HttpResponse response;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test sends requests to port
    // 0.
    void SetUp() override { ASSERT_NE(server.port(), 0) << "the test server did not start"; }

    HttpClient::Callback recordInto(Completion& done) {
        return [&done](HttpClient* c, const HttpResponse* r) {
            ++done.calls;
            done.client = c;
            // Copied, so the test can examine the response after the callback has returned.
            done.response = *r;
            done.thread = std::this_thread::get_id();
        };
    }
    // Waits for the worker, then runs one frame so the completion reaches the UI thread.
    void finish(HttpClient& client) {
        // A fatal assertion leaves only this helper, not the test that called it, so callers still
        // check the call count themselves.
        ASSERT_TRUE(client.waitUntilIdle(10000));
        engine::Director::getInstance()->step(0.05f);
    }
    // One completion, a failure that never reached an HTTP status, with a reason.
    static void expectFailureWithoutStatus(const Completion& done) {
        ASSERT_EQ(done.calls, 1);
        EXPECT_FALSE(done.response.succeeded);
        EXPECT_EQ(done.response.statusCode, 0);
        EXPECT_FALSE(done.response.error.empty());
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    TestHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetsABodyAndCompletesOnTheUiThread) {
    // The length is explicit because the body contains zero bytes, at which a plain C string would
    // end. It counts 8 signature bytes, 3 zeros, 4 letters and the literal's own closing zero: 16.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0body", 16);
    server.answer("/img/image.png", 200, png);
    Completion done;
    // The address has a query and a fragment: the server must see the path and the query apart,
    // and the fragment must not be sent at all.
    client.get(server.url("/img/image.png?size=2#top"), "DELETE test2", recordInto(done));
    ASSERT_TRUE(client.waitUntilIdle(10000));
    EXPECT_EQ(done.calls, 0) << "the completion waits for the UI thread";
    engine::Director::getInstance()->step(0.05f);

    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.client, &client);
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    EXPECT_TRUE(done.response.succeeded);
    EXPECT_EQ(done.response.statusCode, 200);
    EXPECT_EQ(std::string(done.response.body.begin(), done.response.body.end()), png);
    EXPECT_EQ(done.response.request.tag, "DELETE test2");
    EXPECT_TRUE(done.response.error.empty());

    // Fatal, since the lines below index the first entry.
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].uri, "/img/image.png");
    EXPECT_EQ(server.seen()[0].query, "size=2");
    EXPECT_EQ(server.seen()[0].host, "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(HttpClientTest, AnErrorStatusIsAFailureWithItsBody) {
    Completion done;
    // No answer is set for this path, so the server replies 404 with its own text. The body must
    // survive even though the request counts as failed.
    client.get(server.url("/nothing"), "t", recordInto(done));
    finish(client);
    ASSERT_EQ(done.calls, 1);
    EXPECT_FALSE(done.response.succeeded);
    EXPECT_EQ(done.response.statusCode, 404);
    EXPECT_EQ(std::string(done.response.body.begin(), done.response.body.end()), "not here");
    EXPECT_EQ(done.response.error, "HTTP status 404");
}

TEST_F(HttpClientTest, EveryRequestCompletesWithItsOwnTag) {
    server.answer("/a", 200, "A");
    server.answer("/b", 200, "B");
    std::map<std::string, std::string> bodies;
    // Keyed by tag, so the order in which the three complete doesn't matter.
    auto keep = [&bodies](HttpClient*, const HttpResponse* r) {
        bodies[r->request.tag] = std::string(r->body.begin(), r->body.end());
    };
    client.get(server.url("/a"), "1", keep);
    client.get(server.url("/b"), "2", keep);
    // The same address as the first request under another tag: both must complete, not be merged
    // into one.
    client.get(server.url("/a"), "3", keep);
    finish(client);
    EXPECT_EQ(bodies, (std::map<std::string, std::string>{{"1", "A"}, {"2", "B"}, {"3", "A"}}));
    EXPECT_EQ(client.getRecordedRequests().size(), 3u);
}

TEST_F(HttpClientTest, AStalledDownloadHoldsUpNeitherOthersNorShutdown) {
    TestHttpServer staller;  // the test servers answer one connection at a time
    staller.answer("/stall", -1, "");
    server.answer("/a", 200, "A");
    // Held by pointer so that the test can choose the moment of destruction and time it.
    auto shortLived = std::make_unique<HttpClient>();
    Completion stalled;
    Completion quick;
    shortLived->get(staller.url("/stall"), "s", recordInto(stalled));
    shortLived->get(server.url("/a"), "a", recordInto(quick));
    // Completions arrive only inside step, so the loop has to keep stepping while it waits. It
    // gives up after 500 rounds of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && quick.calls == 0; ++i) {
        engine::Director::getInstance()->step(0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // waiting on the network
    }
    EXPECT_EQ(quick.calls, 1);
    // Still busy after 50 ms, which shows the stalled request really is in progress when the
    // client is destroyed.
    EXPECT_FALSE(shortLived->waitUntilIdle(50));
    auto start = std::chrono::steady_clock::now();
    // The destructor has to abandon the stalled download rather than wait for it to finish.
    shortLived.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // One more frame gives a completion left behind by the client its chance to show up.
    engine::Director::getInstance()->step(0.05f);
    EXPECT_EQ(stalled.calls, 0);
}

TEST_F(HttpClientTest, NoServerIsAFailureWithoutStatus) {
    Completion done;
    client.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "t", recordInto(done));
    finish(client);
    expectFailureWithoutStatus(done);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
    server.answer("/silent", 0, "");
    // Far below the 10 seconds finish() waits, so the request times out before the helper does.
    client.setTimeoutMs(300);
    Completion done;
    client.get(server.url("/silent"), "t", recordInto(done));
    finish(client);
    expectFailureWithoutStatus(done);
}

TEST_F(HttpClientTest, AddressesThatCannotBeFetchedFailWithoutTheNetwork) {
    const std::string port = std::to_string(server.port());
    // Each row pairs an address with a piece of the error text it must give. The two https rows
    // show that the scheme is matched by case: in capitals it is just another unsupported scheme.
    const char* expectedSnippet[][2] = {
        {"", "only http"},
        {"ftp://127.0.0.1/x", "only http"},
        {"file:///etc/passwd", "only http"},
        {"https://127.0.0.1/x", "certificate cannot be checked"},
        {"HTTPS://127.0.0.1/x", "only http"},
        {"http://", "no host"},
        {"http://:80/", "no host"},
        {"http://127.0.0.1:0/", "bad port"},
        {"http://127.0.0.1:99999/", "bad port"},
        {"http://127.0.0.1:8x/", "bad port"},
        {"http://[::1/", "bad host"},
        {"http://user@127.0.0.1/", "user name"},
        {"http://127.0.0.1/a b", "space or a control"},
        {"http://127.0.0.1/x\r\nX-Evil: 1", "space or a control"},
    };
    for (const auto& c : expectedSnippet) {
        SCOPED_TRACE(c[0]);
        Completion done;
        std::string url = c[0];
        if (url.find("127.0.0.1/") != std::string::npos) {
            url.replace(url.find("127.0.0.1/"), 9, "127.0.0.1:" + port);
        }
        // Even an address refused at once reports through the callback, so the usual wait and step
        // apply.
        client.get(url, "t", recordInto(done));
        finish(client);
        ASSERT_EQ(done.calls, 1);
        EXPECT_FALSE(done.response.succeeded);
        EXPECT_NE(done.response.error.find(c[1]), std::string::npos) << done.response.error;
    }
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientTest, CompletionsOfADestroyedClientAreDropped) {
    server.answer("/a", 200, "A");
    Completion done;
    {
        HttpClient shortLived;
        shortLived.get(server.url("/a"), "t", recordInto(done));
        // The answer must have arrived before the client goes, so that what gets dropped is a
        // completion already waiting for the UI thread.
        ASSERT_TRUE(shortLived.waitUntilIdle(10000));
    }
    engine::Director::getInstance()->step(0.05f);
    EXPECT_EQ(done.calls, 0);
}

TEST_F(HttpClientTest, AFakeResponderAnswersWithoutTheNetwork) {
    client.setFakeResponder([](const engine::HttpRequest& request) {
        HttpResponse response;
        // True only if the responder is given the address exactly as it was requested.
        response.succeeded = request.url == "http://example.invalid/pic";
        response.statusCode = 200;
        response.body = {'o', 'k'};
        return response;
    });
    Completion done;
    client.get("http://example.invalid/pic", "DELETE test2", recordInto(done));
    EXPECT_EQ(done.calls, 0) << "still answered on the UI thread";
    // A fake answer needs no waiting for a worker; one frame delivers it.
    engine::Director::getInstance()->step(0.05f);
    ASSERT_EQ(done.calls, 1);
    EXPECT_TRUE(done.response.succeeded);
    // The responder never set the request in its response, so the client has to fill it in.
    EXPECT_EQ(done.response.request.tag, "DELETE test2");
    EXPECT_EQ(done.response.request.url, "http://example.invalid/pic");
    ASSERT_EQ(client.getRecordedRequests().size(), 1u);
    EXPECT_TRUE(server.seen().empty());

    // Without a responder the client goes back to the network. The record is reused, so its count
    // goes on to 2.
    client.setFakeResponder(nullptr);
    client.get(server.url("/none"), "t", recordInto(done));
    finish(client);
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(HttpClientTest, TheRecordKeepsOnlyTheLatestThousandRequests) {
    client.setFakeResponder([](const engine::HttpRequest&) { return HttpResponse(); });
    for (int i = 0; i < 1005; ++i) {
        // A request may have no callback. It is recorded by get() itself, as no frame is stepped
        // before the list is read.
        client.get("http://example.invalid/" + std::to_string(i), "t", nullptr);
    }
    std::vector<engine::HttpRequest> recorded = client.getRecordedRequests();
    ASSERT_EQ(recorded.size(), 1000u);
    // Of requests 0 to 1004 the five oldest, 0 to 4, are dropped, which leaves 5 as the first.
    EXPECT_EQ(recorded.front().url, "http://example.invalid/5");
    EXPECT_EQ(recorded.back().url, "http://example.invalid/1004");
}

}  // namespace
