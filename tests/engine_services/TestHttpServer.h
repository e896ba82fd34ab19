/*
 * The constructor binds and listens on the calling thread, so the port is known and clients can
 * connect as soon as it returns; a background thread then runs the accept loop. Tests set answers
 * and read the recorded requests from their own thread, sharing the map and the list with that
 * loop under one mutex. The descriptor of the connection in progress is kept in an atomic, so the
 * destructor can shut it down and unblock the thread before joining it. An answer must be set
 * before its request arrives, or that request gets the 404.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP/1.0 server on 127.0.0.1 at a port the system picks, for HTTP client tests. It answers
// one connection at a time: each path with a fixed status and body, others with 404 "not here".
// A path given status 0 reads the request and never answers; status -1 sends a head promising 100
// bytes, then 5 of them, and stalls. Both wait until the client gives up or the server ends.
// Every request's target, query and Host line are recorded.
class TestHttpServer {
public:
    struct Seen {
        std::string uri;
        std::string query;
        std::string host;
    };

    TestHttpServer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0, which asks the system for a free one; getsockname then reads
        // back the choice. If a step fails, the port stays 0 and no thread is started.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~TestHttpServer() {
        if (m_listen >= 0) {
            shutdown(m_listen, SHUT_RDWR);  // wakes the blocked accept
        }
        int current = m_current.exchange(-1);
        if (current >= 0) {
            shutdown(current, SHUT_RDWR);  // and a stalled answer
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        // Closed only after the join, because the thread passes this descriptor to accept until it
        // ends.
        if (m_listen >= 0) {
            close(m_listen);
        }
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }
    // The path is matched without its query, so an answer for "/a" also serves "/a?x=1". A second
    // call for the same path replaces the first.
    void answer(const std::string& path, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = {status, body};
    }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void serve() {
        for (;;) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            m_current = fd;
            handle(fd);
            m_current = -1;
            close(fd);
        }
    }

    void handle(int fd) {
        std::string head;
        char buffer[1024];
        // The blank line can be split between two reads, so all the text gathered so far is
        // searched each time.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            head.append(buffer, static_cast<size_t>(n));
        }
        // "GET /path?query HTTP/1.0"
        size_t space1 = head.find(' ');
        size_t space2 = head.find(' ', space1 + 1);
        std::string target = head.substr(space1 + 1, space2 - space1 - 1);
        Seen seen;
        size_t question = target.find('?');
        seen.uri = target.substr(0, question);
        seen.query = question == std::string::npos ? "" : target.substr(question + 1);
        size_t host = head.find("\r\nHost: ");
        if (host != std::string::npos) {
            // 8 is the length of the searched text, CR and LF included, so the host starts right
            // after the space.
            size_t end = head.find("\r\n", host + 8);
            seen.host = head.substr(host + 8, end - host - 8);
        }
        std::pair<int, std::string> answer{404, "not here"};
        {
            // The answer is copied out under the lock and sent after it is released, so a stalled
            // client does not block seen() or answer().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(seen);
            auto it = m_answers.find(seen.uri);
            if (it != m_answers.end()) {
                answer = it->second;
            }
        }
        if (answer.first == -1) {
            const std::string partial = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhello";
            send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
        }
        if (answer.first <= 0) {
            // recv returns 0 once the client closes or the destructor shuts the socket down, which
            // ends the wait.
            while (recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            return;
        }
        std::string reply = "HTTP/1.0 " + std::to_string(answer.first) + " X\r\nContent-Length: " +
                            std::to_string(answer.second.size()) + "\r\nConnection: close\r\n\r\n" + answer.second;
        size_t done = 0;
        while (done < reply.size()) {
            // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone into an error return; otherwise SIGPIPE could end the test process.
            ssize_t n = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

    int m_listen = -1;
    std::atomic<int> m_current{-1};
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    std::vector<Seen> m_seen;
};
