#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct redisContext;

// One answer of Redis to one command.
struct RedisReply {
    enum class Kind {
        Nil,
        Integer,
        Text,
        Status,
        Array,
        // Redis refused the command (its error text is in `text`).
        Error,
        // Redis could not be reached, or the connection broke before the answer came.
        Down,
    };
    Kind kind = Kind::Down;
    long long integer = 0;
    std::string text;
    std::vector<RedisReply> items;

    bool failed() const { return kind == Kind::Error || kind == Kind::Down; }
};

using RedisCommand = std::vector<std::string>;

// The server's one connection to Redis, on a thread of its own with hiredis' blocking calls, so the
// game loop never waits for Redis: the loop hands it commands and gets the answers back on its own
// thread, through runAnswers(), after `wake` asked it for a pass. While Redis cannot be reached
// every command is answered Down at once, the loss is logged at level 1 once, and the link tries
// to connect again every second; once it is back, `comebacks()` counts up so its user can catch up.
class RedisLink {
public:
    using Answer = std::function<void(std::vector<RedisReply>)>;

    // Connects at once, on its thread. `wake` is called from that thread whenever answers wait.
    RedisLink(std::string host, int port, std::function<void()> wake);
    // Stops the thread; commands not yet sent are dropped, their answers never run.
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Sends the commands back to back (one pipeline); `answer` gets one reply a command, in order.
    void send(std::vector<RedisCommand> commands, Answer answer);
    // Sends and waits at most `limit` for the replies; for stopping, never on the loop.
    std::vector<RedisReply> sendAndWait(std::vector<RedisCommand> commands, std::chrono::milliseconds limit);
    // Runs the answers that came back, on the caller's thread.
    void runAnswers();

    // Whether the last try to reach Redis worked.
    bool up() const { return m_up; }
    // How many times Redis was reached again after being lost.
    std::uint64_t comebacks() const { return m_comebacks; }
    std::string where() const { return m_host + ":" + std::to_string(m_port); }

    // How long a connect or one command may take before Redis counts as lost.
    static constexpr int kTimeoutMs = 500;

private:
    struct Job {
        std::vector<RedisCommand> commands;
        Answer answer;
        // Answered on the link's thread (sendAndWait), not through runAnswers().
        bool direct = false;
    };

    void run();
    bool connect();
    void lose(const std::string& why);
    std::vector<RedisReply> perform(const std::vector<RedisCommand>& commands);
    void finish(Job job, std::vector<RedisReply> replies);

    const std::string m_host;
    const int m_port;
    std::function<void()> m_wake;
    redisContext* m_context = nullptr;
    std::atomic<bool> m_up{false};
    std::atomic<std::uint64_t> m_comebacks{0};
    // Whether the link ever reached Redis, and whether the loss was logged.
    bool m_everUp = false;
    bool m_lossLogged = false;
    // No try to connect before this, so a lost Redis costs one try a second, not one a command.
    std::chrono::steady_clock::time_point m_nextTry{};

    std::mutex m_lock;
    std::condition_variable m_wakeThread;
    std::deque<Job> m_jobs;
    std::vector<std::function<void()>> m_answers;
    bool m_stopping = false;
    std::thread m_thread;
};
