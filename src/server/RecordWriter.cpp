/*
 * Moves database work from the callers' threads to one writer thread. Each call becomes a job in a
 * queue; run() takes the whole queue as a batch, write() puts it through the store in one
 * transaction, and the answers go to the callback after the commit. m_lock guards the queue and
 * the batch counters, m_answerLock the callback, and neither is held while SQLite works. Once the
 * thread has started, only it touches the store.
 */
#include "server/RecordWriter.h"

#include "records/PlayerKey.h"
#include "records/SqliteDatabase.h"
#include "records/SqliteTransaction.h"
#include "server/RecordStore.h"
#include "server/ServerMetrics.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

// How often a batch is tried while another process holds the file, a tenth of a second apart.
constexpr int kBusyTries = 50;

// Joins one lambda per job type into a single visitor. A job type added to the variant without a
// lambda for it in write() does not compile.
template <class... F>
struct Visit : F... {
    using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;

} // namespace

RecordWriter::RecordWriter(const std::string& path, ServerMetrics& metrics)
    : m_path(path), m_metrics(metrics), m_store(std::make_unique<RecordStore>(path))
{
    // The store is already open here, so a failure to open it reaches the constructor's caller and
    // no thread is left behind. The thread starts last because run() uses the other members.
    m_thread = std::thread([this] { run(); });
}

RecordWriter::~RecordWriter()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Set under the lock, or the writer could test its condition just before the change and
        // then sleep through the notification. Jobs still queued can produce answers during the
        // join, so whatever the callback uses must live until then.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecordWriter::onAnswer(std::function<void(RecordsAnswer)> answered)
{
    // The writer holds this lock while it calls the callback, so the callback must not call
    // onAnswer itself.
    std::lock_guard<std::mutex> hold(m_answerLock);
    m_answered = std::move(answered);
}

std::string RecordWriter::verifyKey(const RfbPlayerKey& publicKey, const RfbKeyChallengeBytes& challenge,
                                    const RfbKeySignature& signature) const
{
    // Touches neither queue nor store, which is why it can run on the caller's thread.
    return PlayerKey::verify(publicKey, challenge, signature) ? PlayerKey::publicIdOf(publicKey) : std::string();
}

void RecordWriter::playerKnown(const std::string& playerId, const std::string& name, int picture)
{
    queue(PlayerSeen{playerId, name, picture});
}

void RecordWriter::gameStarted(GameStart start)
{
    queue(std::move(start));
}

void RecordWriter::dealEnded(DealEnd deal)
{
    queue(std::move(deal));
}

void RecordWriter::gameEnded(GameEnd end)
{
    queue(std::move(end));
}

void RecordWriter::leaderboardAsked(RecordsRecipient asker)
{
    // Queued behind the writes, so the answer takes in the results that were queued before the
    // question.
    queue(std::move(asker));
}

void RecordWriter::queue(Job job)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void RecordWriter::flush()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_queue.push_back(Flush{});
    // Read under the same lock as the push, so the marker is sure to be in the next batch taken.
    // With 4 batches taken and 3 done, batch 4 is still being written and the wait is for batch 5.
    // A call from the answer callback would wait forever, as the writer counts a batch only after
    // its callbacks return.
    const unsigned long long wanted = m_taken + 1;
    m_wake.notify_one();
    m_flushed.wait(hold, [&] { return m_done >= wanted; });
}

void RecordWriter::run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
        // Awake with an empty queue means stopping. With jobs left, the loop goes on and writes
        // them before it ends.
        if (m_queue.empty()) {
            return;
        }
        std::vector<Job> batch(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        ++m_taken;
        // Callers can go on queueing while the batch is written; their jobs form the next one.
        hold.unlock();
        std::vector<RecordsAnswer> answers = write(batch);
        {
            std::lock_guard<std::mutex> handing(m_answerLock);
            if (m_answered) {
                for (RecordsAnswer& answer : answers) {
                    m_answered(std::move(answer));
                }
            }
        }
        hold.lock();
        // Counted after the answers are handed over, so when flush() returns, the callbacks for
        // its batch have run too. A refused batch counts as well, or flush() would never wake.
        ++m_done;
        m_flushed.notify_all();
    }
}

std::vector<RecordsAnswer> RecordWriter::write(const std::vector<Job>& batch)
{
    std::vector<RecordsAnswer> answers;
    std::uint64_t records = 0;
    for (int attempt = 1;; ++attempt) {
        // A retry runs the whole batch again, so answers and counts from the failed attempt have
        // to go, or they would appear twice.
        answers.clear();
        records = 0;
        try {
            SqliteTransaction transaction(m_store->db());
            const std::time_t now = std::time(nullptr);
            for (const Job& job : batch) {
                std::visit(Visit{
                               [&](const PlayerSeen& p) {
                                   m_store->knowPlayer(p.playerId, p.name, p.picture, now);
                                   ++records;
                               },
                               [&](const GameStart& s) {
                                   // The players go in first because startGame looks up their row
                                   // ids; a new player would otherwise be missing from the game's
                                   // row.
                                   for (int seat = 0; seat < GameRecord::kSeats; ++seat) {
                                       const std::string& id = s.game.playerIds[static_cast<std::size_t>(seat)];
                                       if (!id.empty()) {
                                           m_store->knowPlayer(id, s.game.names[static_cast<std::size_t>(seat)],
                                                               s.pictures[static_cast<std::size_t>(seat)], now);
                                       }
                                   }
                                   m_store->startGame(s.uid, s.game);
                                   ++records;
                               },
                               [&](const DealEnd& d) {
                                   // A game begun before this process (a room brought back) has no row yet.
                                   const std::optional<long long> known = m_store->gameNumber(d.gameUid);
                                   // The row made here has no players; endGame fills them in if
                                   // the game's end names them.
                                   const long long game = known ? *known : m_store->startGame(d.gameUid, GameRecord{});
                                   m_store->writeDeal(game, d.deal, d.ended);
                                   ++records;
                                   if (!d.announceTo.empty()) {
                                       // Announced even when the deal was already there, since it
                                       // is in the database either way.
                                       answers.push_back({d.announceTo, RfbDealRecordedMsg{static_cast<int>(game),
                                                                                          d.deal.dealNumber}});
                                   }
                               },
                               [&](const GameEnd& e) {
                                   // An end for a game without a row is skipped and not counted.
                                   // Only games between people move the ratings.
                                   if (const std::optional<long long> game = m_store->gameNumber(e.uid)) {
                                       const bool people = e.game.mode == GameRecord::Mode::People;
                                       m_store->endGame(*game, e.game, people);
                                       ++records;
                                   }
                               },
                               [&](const RecordsRecipient& asker) {
                                   // Runs inside the open transaction, so it already sees what
                                   // earlier jobs of this batch wrote.
                                   answers.push_back({{asker}, m_store->leaderboard(asker.playerId)});
                               },
                               [](const Flush&) {},
                           },
                           job);
            }
            transaction.commit();
            m_metrics.recordsWritten(records);
            return answers;
        } catch (const SqliteError& e) {
            // Extended SQLite codes carry the primary code in their low byte: 261 & 0xff is 5,
            // which is SQLITE_BUSY.
            const int primary = e.code() & 0xff;
            // SQLITE_BUSY and SQLITE_LOCKED: another process holds the file for a moment.
            if ((primary == 5 || primary == 6) && attempt < kBusyTries) {
                // The transaction object is already destroyed when the catch block runs, so it
                // does not stay open during the pause. With 50 tries there are at most 49 pauses,
                // about 4.9 seconds in all.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // Questions and flushes are no records.
            const auto lost = static_cast<std::uint64_t>(std::count_if(batch.begin(), batch.end(), [](const Job& job) {
                return !std::holds_alternative<RecordsRecipient>(job) && !std::holds_alternative<Flush>(job);
            }));
            m_metrics.recordWriteFailed(lost);
            ServerLog::log(LOGLEVEL_ERROR, "records: " + std::to_string(lost) + " could not be written to " + m_path +
                                               ": " + e.what());
            // Leaderboard questions still get an answer: an empty one.
            answers.clear();
            for (const Job& job : batch) {
                if (const auto* asker = std::get_if<RecordsRecipient>(&job)) {
                    answers.push_back({{*asker}, RfbLeaderboardMsg{}});
                }
            }
            // Returns normally, so the writer thread survives a refused batch and goes on with the
            // next.
            return answers;
        }
    }
}

std::string RecordWriter::backup(const std::string& target) const
{
    try {
        // A connection of its own leaves m_store to the writer thread, so this can be called from
        // another thread.
        SqliteDatabase source(m_path, SqliteDatabase::Mode::ReadOnly);
        source.backupTo(target, -1);
        return "";
    } catch (const SqliteError& e) {
        return e.what();
    }
}
