#pragma once

#include "server/RecordKeeper.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

class RecordStore;
class ServerMetrics;

// The server's records, kept off the loop: every call queues its work and returns; one writer
// thread takes everything queued, writes it in one transaction and only then hands back the
// answers (a deal announced as recorded is in the file for good). A batch that SQLite refuses is
// counted, logged and dropped, and nothing of it is announced.
class RecordWriter : public RecordKeeper {
public:
    // Opens the records at `path` (RecordStore); throws SqliteError when that cannot be done.
    RecordWriter(const std::string& path, ServerMetrics& metrics);
    // Writes what is still queued, then joins the writer.
    ~RecordWriter() override;
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Where answers go, on the writer's thread (the server posts them to its loop). Returns once
    // the one it replaces is no longer being called.
    void onAnswer(std::function<void(RecordsAnswer)> answered);

    std::string verifyKey(const RfbPlayerKey& publicKey, const RfbKeyChallengeBytes& challenge,
                   const RfbKeySignature& signature) const override;
    void playerKnown(const std::string& playerId, const std::string& name, int picture) override;
    void gameStarted(GameStart start) override;
    void dealEnded(DealEnd deal) override;
    void gameEnded(GameEnd end) override;
    void leaderboardAsked(RecordsRecipient asker) override;

    // Writes a consistent copy of the database to `target` with SQLite's online backup, from a
    // connection of its own, while the writer goes on. Empty on success, else what went wrong.
    std::string backup(const std::string& target) const;
    // Waits until everything queued before the call is written (tests, a clean stop).
    void flush();
    const std::string& path() const { return m_path; }

private:
    struct PlayerSeen {
        std::string playerId;
        std::string name;
        int picture = 0;
    };
    struct Flush {};
    using Job = std::variant<PlayerSeen, GameStart, DealEnd, GameEnd, RecordsRecipient, Flush>;

    void queue(Job job);
    void run();
    // Writes one batch in one transaction; the answers it makes, once committed.
    std::vector<RecordsAnswer> write(const std::vector<Job>& batch);

    const std::string m_path;
    ServerMetrics& m_metrics;
    std::unique_ptr<RecordStore> m_store;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_flushed;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    // Batches taken and written so far, for flush().
    unsigned long long m_taken = 0;
    unsigned long long m_done = 0;
    // Held while answers are handed over, so onAnswer returns only once no call of the one it
    // replaces is under way.
    std::mutex m_answerLock;
    std::function<void(RecordsAnswer)> m_answered;
    std::thread m_thread;
};
