/*
 * Runs each GET on a thread of its own and hands the outcome back through the Director's UI
 * thread. get records the request, then either asks the fake responder or starts a thread in run,
 * which calls fetch and passes the response to deliver. m_mutex guards the client's settings,
 * record and worker list; the mutex in Shared guards the running count and the stopped flag. Where
 * both are held, m_mutex is taken first, and the request threads take only the shared one.
 */
#include "engine/HttpClient.h"

#include "engine/Director.h"

#ifndef __EMSCRIPTEN__
#include <civetweb.h>
#endif

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// Enough for any test to look back on, without growing through a long run.
const size_t kMaxRecorded = 1000;

struct Address {
    std::string host;        // as connected to (no brackets)
    std::string hostHeader;  // as sent in the Host line
    int port = 80;
    std::string target;      // path and query
};

// Returns false with the reason in `error`; `address` may then be partly filled and must not be
// used.
bool parseUrl(const std::string& url, Address& address, std::string& error) {
    // Read as unsigned, or the bytes of UTF-8 characters could turn negative and count as control
    // characters.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f) {
            error = "the address holds a space or a control character";
            return false;
        }
    }
    // CivetWeb's client cannot check that a certificate belongs to the host it names, so an https
    // answer would be no safer than a plain one while seeming to be.
    if (url.rfind("https://", 0) == 0) {
        error = "https addresses are not fetched: the server's certificate cannot be checked";
        return false;
    }
    if (url.rfind("http://", 0) != 0) {
        error = "only http:// addresses can be fetched";
        return false;
    }
    std::string rest = url.substr(7);
    size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    address.target = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t hash = address.target.find('#');
    if (hash != std::string::npos) {
        address.target.erase(hash);
    }
    if (address.target.empty() || address.target[0] != '/') {
        address.target.insert(0, "/");
    }
    if (authority.find('@') != std::string::npos) {
        error = "addresses with a user name are not fetched";
        return false;
    }
    std::string portText;
    // An IPv6 host holds colons itself, so the port is looked for only after the closing bracket.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            error = "bad host in the address";
            return false;
        }
        address.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                error = "bad host in the address";
                return false;
            }
            portText = authority.substr(close + 2);
        }
    } else {
        size_t colon = authority.find(':');
        address.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
        }
    }
    if (address.host.empty()) {
        error = "no host in the address";
        return false;
    }
    if (!portText.empty()) {
        char* end = nullptr;
        long port = std::strtol(portText.c_str(), &end, 10);
        if (*end != '\0' || port < 1 || port > 65535) {
            error = "bad port in the address";
            return false;
        }
        address.port = static_cast<int>(port);
    }
    address.hostHeader = authority;
    return true;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    bool allDone = false;
    {
        // Once `stopped` is set under this lock, request threads queue nothing more and
        // completions already queued return without calling back.
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->stopped = true;
        allDone = m_shared->idle.wait_for(lock, std::chrono::seconds(1), [this] { return m_shared->running == 0; });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Worker& worker : m_workers) {
        // A std::thread that is still joinable ends the program when destroyed, so each one is
        // joined or detached. Joining is quick for a finished one; a detached one goes on with its
        // own copies and its share of m_shared.
        if (allDone || *worker.done) {
            worker.thread.join();
        } else {
            worker.thread.detach();
        }
    }
}

// Call with m_mutex held. The joins barely wait, because `done` is set near the end of run, and
// they cannot deadlock, because run does not take m_mutex.
void HttpClient::joinFinishedLocked() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpClient::get(const std::string& url, const std::string& tag, Callback callback) {
    HttpRequest request{url, tag};
    Responder responder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recorded.push_back(request);
        if (m_recorded.size() > kMaxRecorded) {
            m_recorded.erase(m_recorded.begin());
        }
        // Copied, so that the responder can be called below without the lock; it may then call get
        // itself.
        responder = m_responder;
        if (!responder) {
            joinFinishedLocked();
            // Once for the process and never undone: the admin HTTP server may share the library,
            // and a client going away must not tear it down under the server's threads.
#ifndef __EMSCRIPTEN__
            static std::once_flag libraryStarted;
            std::call_once(libraryStarted, [] { mg_init_library(0); });
#endif
            {
                // Counted before the thread starts, so a waitUntilIdle right after get cannot miss
                // the request.
                std::lock_guard<std::mutex> sharedLock(m_shared->mutex);
                ++m_shared->running;
            }
            auto done = std::make_shared<std::atomic<bool>>(false);
            try {
                m_workers.push_back(
                    Worker{std::thread(&HttpClient::run, this, m_shared, done, request, m_timeoutMs, callback), done});
            } catch (const std::system_error&) {
                // Out of threads: the request fails like any other instead of throwing at the caller.
                {
                    std::lock_guard<std::mutex> sharedLock(m_shared->mutex);
                    --m_shared->running;
                }
                m_shared->idle.notify_all();
                HttpResponse response;
                response.request = request;
                response.error = "cannot start a thread for the request";
                deliver(this, m_shared, std::move(response), std::move(callback));
            }
        }
    }
    if (responder) {
        HttpResponse response = responder(request);
        // Whatever request the responder filled in is replaced, so the callback sees the real url
        // and tag.
        response.request = request;
        deliver(this, m_shared, std::move(response), std::move(callback));
    }
}

// Each thread gets the value by copy, so requests already started keep the old one.
void HttpClient::setTimeoutMs(int timeoutMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeoutMs = timeoutMs;
}

void HttpClient::setFakeResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<HttpRequest> HttpClient::getRecordedRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorded;
}

// Requests answered by the fake responder are not counted in `running`: get has handed over their
// completion before it returns.
bool HttpClient::waitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_shared->running == 0; });
}

void HttpClient::run(HttpClient* client, std::shared_ptr<Shared> shared, std::shared_ptr<std::atomic<bool>> done,
                     HttpRequest request, int timeoutMs, Callback callback) {
    HttpResponse response = fetch(request, timeoutMs);
    {
        // The lock spans the check, the queueing and the count. The destructor therefore cannot
        // set `stopped` in between, and whoever sees `running` at 0 knows the completion is
        // queued.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->stopped) {
            deliver(client, shared, std::move(response), std::move(callback));
        }
        --shared->running;
        *done = true;
    }
    shared->idle.notify_all();
}

// The client pointer is only used on the UI thread, and only while the client is alive.
void HttpClient::deliver(HttpClient* client, const std::shared_ptr<Shared>& shared, HttpResponse response,
                         Callback callback) {
    if (!callback) {
        return;
    }
    // Shared, so copies of the queued function do not copy the body; it is freed with the last of
    // them.
    auto kept = std::make_shared<HttpResponse>(std::move(response));
    Director::getInstance()->runOnUiThread([client, shared, kept, callback = std::move(callback)] {
        {
            // Released again before the callback runs, since the callback may call get, which
            // takes the same lock.
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stopped) {
                return;
            }
        }
        callback(client, kept.get());
    });
}

HttpResponse HttpClient::fetch(const HttpRequest& request, int timeoutMs) {
    HttpResponse response;
    response.request = request;
    Address address;
    if (!parseUrl(request.url, address, response.error)) {
        return response;
    }
#ifdef __EMSCRIPTEN__
    // The browser build has no CivetWeb, nor threads to reach this on (see get).
    (void)timeoutMs;
    response.error = "no HTTP client in the browser build";
    return response;
#else
    // Starts empty, so a first character other than zero shows that CivetWeb wrote a reason.
    char error[256] = "";
    mg_connection* conn =
        mg_connect_client(address.host.c_str(), address.port, 0, error, sizeof error);
    if (conn == nullptr) {
        response.error = error[0] != '\0' ? error : "cannot connect";
        return response;
    }
    // HTTP/1.0 with no keep-alive: the server ends the body by closing, never in chunks.
    bool sent = mg_printf(conn, "GET %s HTTP/1.0\r\nHost: %s\r\nConnection: close\r\n\r\n",
                          address.target.c_str(), address.hostHeader.c_str()) > 0;
    if (!sent) {
        response.error = "cannot send the request";
    } else if (mg_get_response(conn, error, sizeof error, timeoutMs) < 0) {
        response.error = error[0] != '\0' ? error : "no answer";
    } else {
        const mg_response_info* info = mg_get_response_info(conn);
        response.statusCode = info != nullptr ? info->status_code : 0;
        char buffer[8192];
        int n = 0;
        // mg_read gives 0 once the server has closed and a negative number on failure, which the
        // check after the loop tells apart.
        while ((n = mg_read(conn, buffer, sizeof buffer)) > 0) {
            response.body.insert(response.body.end(), buffer, buffer + n);
        }
        if (n < 0) {
            response.error = "the answer broke off";
        } else if (response.statusCode < 200 || response.statusCode > 299) {
            // Redirects are not followed, so a 301 fails here as "HTTP status 301"; the body read
            // so far stays in the response.
            response.error = "HTTP status " + std::to_string(response.statusCode);
        } else {
            response.succeeded = true;
        }
    }
    // Each branch above falls through to here, so an open connection is closed on failure too.
    mg_close_connection(conn);
    return response;
#endif
}

}  // namespace engine
