#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string url;
    // The caller's name for the request, handed back with its response.
    std::string tag;
};

struct HttpResponse {
    HttpRequest request;
    // A 2xx answer read to its end.
    bool succeeded = false;
    // The HTTP status, or 0 when no answer came.
    int statusCode = 0;
    std::vector<char> body;
    // Why it failed, for the log; empty on success.
    std::string error;
};

// HTTP GET through CivetWeb's client calls, each request on a thread of its own, so one stalled
// download never holds up the next. Each completion runs on the UI thread (Director::runOnUiThread)
// with this client and the response, which lives only for the call. Only "http://" addresses are
// fetched: "https://" is refused, since CivetWeb's client cannot check the server's certificate
// against its host name. An address with spaces or control characters is refused, so it cannot add
// lines to the request. Completions not yet run when the client is destroyed are dropped; the
// destructor waits a moment for requests in flight and then leaves any that still hang on a silent
// server to finish on their own (CivetWeb's body reads have no timeout). Destroy a client on the UI
// thread, so that no completion of it can be running at that moment.
//
// Tests either fetch from a server of their own on 127.0.0.1 or set a fake responder, which answers
// without the network (still on the UI thread). The latest 1000 requests are recorded either way.
class HttpClient {
public:
    using Callback = std::function<void(HttpClient* client, const HttpResponse* response)>;
    using Responder = std::function<HttpResponse(const HttpRequest& request)>;

    static HttpClient* getInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void get(const std::string& url, const std::string& tag, Callback callback);

    // Milliseconds to wait for the answer's head (default 30000).
    void setTimeoutMs(int timeoutMs);
    // Answers every later request through `responder` instead of the network; none restores it.
    void setFakeResponder(Responder responder);
    // Oldest first.
    std::vector<HttpRequest> getRecordedRequests() const;
    // Waits until every request sent so far has been answered and its completion queued for the UI
    // thread. False if that took longer than `timeoutMs`.
    bool waitUntilIdle(int timeoutMs);

private:
    // What the request threads share with the client; they never touch the client itself.
    struct Shared {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
        bool stopped = false;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static void run(HttpClient* client, std::shared_ptr<Shared> shared, std::shared_ptr<std::atomic<bool>> done,
                    HttpRequest request, int timeoutMs, Callback callback);
    static HttpResponse fetch(const HttpRequest& request, int timeoutMs);
    static void deliver(HttpClient* client, const std::shared_ptr<Shared>& shared, HttpResponse response,
                        Callback callback);
    void joinFinishedLocked();

    mutable std::mutex m_mutex;
    int m_timeoutMs = 30000;
    Responder m_responder;
    std::vector<HttpRequest> m_recorded;
    std::vector<Worker> m_workers;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace engine
