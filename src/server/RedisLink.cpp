/*
 * Queues batches of commands for one worker thread, which sends each batch to Redis through
 * hiredis and hands back one reply per command. send() and sendAndWait() put jobs in m_jobs; run()
 * takes them in order, perform() does the exchange, and finish() either calls the answer there or
 * leaves it for runAnswers(). m_lock guards the jobs, the answers and the stop flag. The
 * connection and its retry state need no lock, as the worker alone uses them until the destructor
 * has joined it.
 */
#include "server/RedisLink.h"

#include "util/ServerLog.h"

#include <hiredis.h>

#include <future>
#include <sys/time.h>

namespace {

timeval timeout()
{
    // 500 ms becomes 500000 microseconds. The seconds stay 0, so kTimeoutMs has to stay below 1000
    // for the microseconds field to be in range.
    return timeval{0, RedisLink::kTimeoutMs * 1000};
}

// Makes a deep copy, nested arrays included, so the caller can free the hiredis reply right after.
RedisReply replyOf(const redisReply* r)
{
    RedisReply reply;
    switch (r->type) {
    case REDIS_REPLY_NIL:
        reply.kind = RedisReply::Kind::Nil;
        break;
    case REDIS_REPLY_INTEGER:
        reply.kind = RedisReply::Kind::Integer;
        reply.integer = r->integer;
        break;
    case REDIS_REPLY_STRING:
        reply.kind = RedisReply::Kind::Text;
        // Taken by length, not up to a zero byte, so binary values come through whole.
        reply.text.assign(r->str, r->len);
        break;
    case REDIS_REPLY_STATUS:
        reply.kind = RedisReply::Kind::Status;
        reply.text.assign(r->str, r->len);
        break;
    case REDIS_REPLY_ERROR:
        reply.kind = RedisReply::Kind::Error;
        reply.text.assign(r->str, r->len);
        break;
    case REDIS_REPLY_ARRAY:
        reply.kind = RedisReply::Kind::Array;
        for (size_t i = 0; i < r->elements; ++i) {
            reply.items.push_back(replyOf(r->element[i]));
        }
        break;
    default:
        reply.kind = RedisReply::Kind::Error;
        reply.text = "unknown reply type";
        break;
    }
    return reply;
}

} // namespace

// The thread starts inside the initializer list and uses the other members at once, so m_thread
// has to remain the last member declared in the class.
RedisLink::RedisLink(std::string host, int port, std::function<void()> wake)
    : m_host(std::move(host)), m_port(port), m_wake(std::move(wake)), m_thread([this] { run(); })
{
}

RedisLink::~RedisLink()
{
    {
        // Set under the lock so that run() cannot check the flag, miss the change and then sleep
        // through the notify.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wakeThread.notify_all();
    m_thread.join();
    if (m_context != nullptr) {
        redisFree(m_context);
    }
}

void RedisLink::send(std::vector<RedisCommand> commands, Answer answer)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back({std::move(commands), std::move(answer)});
    }
    m_wakeThread.notify_all();
}

std::vector<RedisReply> RedisLink::sendAndWait(std::vector<RedisCommand> commands, std::chrono::milliseconds limit)
{
    const std::size_t count = commands.size();
    // Shared with the queued job, so a reply that comes after the caller gave up still has a
    // promise to land in.
    auto promise = std::make_shared<std::promise<std::vector<RedisReply>>>();
    std::future<std::vector<RedisReply>> future = promise->get_future();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Answered on the link's thread itself, not through runAnswers().
        m_jobs.push_back({std::move(commands),
                          [promise](std::vector<RedisReply> replies) { promise->set_value(std::move(replies)); }, true});
    }
    m_wakeThread.notify_all();
    if (future.wait_for(limit) != std::future_status::ready) {
        // A default RedisReply is Down, so a timeout reads as one failed reply per command. The
        // job is not withdrawn and may still be carried out.
        return std::vector<RedisReply>(count);
    }
    return future.get();
}

void RedisLink::runAnswers()
{
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Swapped out so the answers run without the lock: one that calls send() would otherwise
        // block on m_lock.
        answers.swap(m_answers);
    }
    for (auto& answer : answers) {
        answer();
    }
}

bool RedisLink::connect()
{
    if (m_context != nullptr) {
        return true;
    }
    if (std::chrono::steady_clock::now() < m_nextTry) {
        return false;
    }
    // Counted from the start of the try: one that times out after 500 ms leaves about another 500
    // ms to wait.
    m_nextTry = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    redisContext* context = redisConnectWithTimeout(m_host.c_str(), m_port, timeout());
    if (context == nullptr || context->err != 0) {
        // Copied before redisFree(), because errstr lives inside the context.
        const std::string why = context != nullptr ? context->errstr : "out of memory";
        if (context != nullptr) {
            redisFree(context);
        }
        lose(why);
        return false;
    }
    // The timeout given to the connect call covers connecting; this one bounds the later reads and
    // writes.
    redisSetTimeout(context, timeout());
    m_context = context;
    m_up = true;
    if (m_everUp) {
        ++m_comebacks;
        ServerLog::log(LOGLEVEL_INFO, "Redis at " + where() + " is back: the servers play as one again");
    } else {
        ServerLog::log(LOGLEVEL_INFO, "Redis at " + where() + " reached");
    }
    m_everUp = true;
    m_lossLogged = false;
    return true;
}

void RedisLink::lose(const std::string& why)
{
    if (m_context != nullptr) {
        redisFree(m_context);
        m_context = nullptr;
    }
    m_up = false;
    if (!m_lossLogged) {
        m_lossLogged = true;
        ServerLog::log(LOGLEVEL_ERROR, "Redis at " + where() + " cannot be reached (" + why +
                                           "): this server keeps its own games going and moves nobody to another "
                                           "server until it is back");
    }
}

std::vector<RedisReply> RedisLink::perform(const std::vector<RedisCommand>& commands)
{
    // Every entry starts as Down, so an early return still gives one reply per command.
    std::vector<RedisReply> replies(commands.size());
    if (!connect()) {
        return replies;
    }
    for (const RedisCommand& command : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& part : command) {
            argv.push_back(part.data());
            lengths.push_back(part.size());
        }
        // This only fills hiredis' output buffer; the first redisGetReply() below writes it out,
        // which makes the batch one pipeline.
        if (redisAppendCommandArgv(m_context, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
            lose(m_context->errstr);
            return replies;
        }
    }
    for (RedisReply& reply : replies) {
        void* raw = nullptr;
        if (redisGetReply(m_context, &raw) != REDIS_OK || raw == nullptr) {
            lose(m_context->err != 0 ? m_context->errstr : "no reply");
            // The replies not read are Down: the whole pipeline counts as lost.
            for (RedisReply& rest : replies) {
                if (rest.kind == RedisReply::Kind::Down) {
                    rest = RedisReply{};
                }
            }
            return replies;
        }
        reply = replyOf(static_cast<redisReply*>(raw));
        freeReplyObject(raw);
    }
    return replies;
}

void RedisLink::finish(Job job, std::vector<RedisReply> replies)
{
    if (!job.answer) {
        return;
    }
    // The caller of sendAndWait() is blocked on its future, so its answer cannot wait for a
    // runAnswers() pass.
    if (job.direct) {
        job.answer(std::move(replies));
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers.push_back([answer = std::move(job.answer), replies = std::move(replies)]() mutable {
            answer(std::move(replies));
        });
    }
    // Called after m_lock is released, so the callback may take it again. An empty `wake` is
    // allowed.
    if (m_wake) {
        m_wake();
    }
}

void RedisLink::run()
{
    // The lock is held while the queue is looked at and let go around connect(), perform() and
    // finish(), so send() does not wait for the network.
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stopping) {
        if (m_jobs.empty()) {
            if (m_context == nullptr && std::chrono::steady_clock::now() >= m_nextTry) {
                // Lost (or never reached): a try a second, work or not, so the comeback is seen.
                hold.unlock();
                connect();
                hold.lock();
            } else if (m_context == nullptr) {
                // Ends at the next try or at a notify, whichever is first; the loop then checks
                // the stop flag and the queue afresh, so a spurious wakeup does no harm.
                m_wakeThread.wait_until(hold, m_nextTry);
            } else {
                m_wakeThread.wait(hold);
            }
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        hold.unlock();
        std::vector<RedisReply> replies = perform(job.commands);
        finish(std::move(job), std::move(replies));
        hold.lock();
    }
}
