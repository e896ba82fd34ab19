// Load generator for the cribbage game server: many real protocol clients on epoll loops
// against a server on 127.0.0.1, with the server's CPU, memory, threads and descriptors read
// from /proc. Never part of the test run.

#include "LoadGenerator.h"
#include "ProcStats.h"
#include "ServerProcess.h"
#include "util/ProgramOptions.h"
#include "util/ProgramPaths.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;

// Prefers an executable cribbage-server in this program's own folder, and falls back to the path
// built in as CRIB_SERVER_PROGRAM when access() finds none it may run.
std::string defaultServer()
{
    const std::string beside = ProgramPaths::programFolder() + "cribbage-server";
    return access(beside.c_str(), X_OK) == 0 ? beside : CRIB_SERVER_PROGRAM;
}

// Settings of one run, with the defaults that hold when an option is not given. A negative port
// makes main() start a server of its own, a negative maxConnections has the limit worked out from
// the number of clients, and 0 in deals, soakCycles, exhaustLimit, restartAt, windowSeconds or
// splitSeconds leaves that feature off.
struct Options {
    int clients = 1000;
    int duration = 60;
    long deals = 0;
    std::string mode = "mix";
    int soakCycles = 0;
    int concurrency = 200;
    long exhaustLimit = 0;
    int port = -1;
    pid_t pid = -1;
    std::string server = defaultServer();
    int maxConnections = -1;
    int rate = 2000;
    int inFlight = 64;
    int threads = 8;
    int churn = 0;
    std::string botLevel;
    std::string records;
    bool keys = false;
    std::string recorded;
    bool reclaim = false;
    bool snapshots = true;
    int restartAt = 0;
    int processes = 1;
    int windowSeconds = 0;
    int splitSeconds = 0;
    std::string readyFile;
};

// What the sampling keeps of the server during a run. One object serves all phases, so the peaks
// cover connecting as well as steady play.
struct Progress {
    pid_t pid = -1;
    steady_clock::time_point start;
    ProcSample first;
    long peakRssKiB = 0;
    int peakThreads = 0;
    int peakFds = 0;
};

// Raises the soft limit on open descriptors to the hard one, which needs no privilege. Child
// processes inherit it, so main() calls this before it starts the server or forks players.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Takes the times by value because it sorts them, and turns microseconds into milliseconds. The
// index q * (n - 1) is cut to a whole number, without interpolation: for 200 times q = 0.99 gives
// 197.01, so v[197], and q = 1.0 gives v[199], the maximum. An empty list gives 0.
double percentile(std::vector<std::uint32_t> v, double q)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    return v[i] / 1000.0;
}

// Adds k to t by walking both structs as arrays of long. A new counter is summed without a change
// here, but Counters must hold nothing except long fields.
void add(LoadGenerator::Counters& t, const LoadGenerator::Counters& k)
{
    // Every field is a count of the same type.
    static_assert(sizeof(LoadGenerator::Counters) % sizeof(long) == 0);
    long* to = reinterpret_cast<long*>(&t);
    const long* from = reinterpret_cast<const long*>(&k);
    for (std::size_t i = 0; i < sizeof t / sizeof(long); ++i) {
        to[i] += from[i];
    }
}

// The sum of the generators' counters; read only while no generator runs.
LoadGenerator::Counters sum(const std::vector<std::unique_ptr<LoadGenerator>>& gens)
{
    LoadGenerator::Counters t;
    for (const auto& g : gens) {
        add(t, g->counters());
    }
    return t;
}

// Runs every generator on a thread of its own until `until` (or, with `untilConnected`, until
// its clients are all connected or failed); the caller's thread samples the server meanwhile.
void runAll(std::vector<std::unique_ptr<LoadGenerator>>& gens, steady_clock::time_point until, Progress& p,
            bool untilConnected)
{
    // The generator threads still at work. Each lowers it as its last act, which ends the sampling
    // loop below; the threads may hold a reference to this local because they are joined before
    // the function returns.
    std::atomic<int> running{static_cast<int>(gens.size())};
    std::vector<std::thread> threads;
    for (auto& g : gens) {
        LoadGenerator* gen = g.get();
        threads.emplace_back([gen, until, untilConnected, &running] {
            while (steady_clock::now() < until) {
                const auto& k = gen->counters();
                // Checked between slices of run() on the generator's own thread, so the counters
                // are not changing while they are read. A client that failed counts as settled, or
                // one failure would keep the phase going until its deadline.
                if (untilConnected && k.connected + k.connectFailures >= gen->clientCount()) {
                    break;
                }
                // Slices of at most a second bring the check above round again, and the min keeps
                // the last slice from passing the deadline.
                gen->run(std::min(until, steady_clock::now() + seconds(1)));
            }
            --running;
        });
    }
    auto nextReport = steady_clock::now() + seconds(10);
    while (running > 0) {
        ProcSample s = ProcStats::sample(p.pid);
        p.peakRssKiB = std::max(p.peakRssKiB, s.rssKiB);
        p.peakThreads = std::max(p.peakThreads, s.threads);
        p.peakFds = std::max(p.peakFds, s.openFds);
        if (steady_clock::now() >= nextReport) {
            // Adding to the planned time instead of to the present moment keeps the reports from
            // drifting, although the loop wakes only about every 250 ms.
            nextReport += seconds(10);
            // Only while there is a server to read (not in the players' own processes).
            if (s.ok) {
                std::printf("  t=%5.0fs | server rss=%ldMiB threads=%d fds=%d\n",
                            duration<double>(steady_clock::now() - p.start).count(), s.rssKiB / 1024, s.threads, s.openFds);
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(milliseconds(250));
    }
    for (auto& t : threads) {
        t.join();
    }
}

// The value of a counter without labels in the server's "/metrics", or -1 when it cannot be read.
long metric(int httpPort, const std::string& token, const std::string& name)
{
    // A server reached through --port leaves the ServerProcess unstarted, so its HTTP port is
    // still -1 and there is nothing to ask.
    if (httpPort <= 0) {
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(httpPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request =
            "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(httpPort) + "\r\nX-Admin-Token: " + token + "\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[16384];
        ssize_t n = 0;
        // Reads until the connection ends, which is how an HTTP/1.0 answer without keep-alive
        // shows that it is complete. The answer can arrive in many pieces, so they are gathered
        // before the search.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // The newline before and the space after tie the match to a whole name at the start of a line,
    // so a longer name, a sample with labels or a HELP line does not match. The number starts
    // after the newline, the name and the space: for a name of 5 characters, at + 7.
    const std::size_t at = text.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + name.size() + 2);
}

// What a kill and a restart in the steady phase left: how soon the server answered again, the
// games of two people before it and those whose two people both came back into them.
struct RestartResult {
    // Set when the server did not come back. runPlay() then returns 1 before it prints a result.
    bool failed = false;
    steady_clock::time_point killedAt{};
    double seconds = 0;
    long before = 0;
    long resumed = 0;
    double lastSeatAfter = 0;
    double lastBackAfter = 0;
};

// What one process's players did: the counters when the steady phase began and at its end, its
// move-to-state times (with when each was answered), its seats given back after a loss and, with
// a restart, what it left.
struct PlayResult {
    // Both are totals since the generators were made, so the steady phase alone is end minus
    // atStart.
    LoadGenerator::Counters atStart;
    LoadGenerator::Counters end;
    // This list, joinLatencies and timed hold only what was measured after the steady phase began;
    // playShare() leaves out the earlier part.
    std::vector<std::uint32_t> steadyLatencies;
    std::vector<std::uint32_t> joinLatencies;
    std::vector<LoadGenerator::Timed> timed;
    std::vector<LoadGenerator::Timed> resumes;
    int live = 0;
    double rampSeconds = 0;
    RestartResult restart;
};

// Gathers what the generators know after a restart. The two people of a table may belong to
// different generators, so the id pairs are counted over all of them, and a table has resumed when
// its pair was named at least twice.
RestartResult restartFigures(const std::vector<std::unique_ptr<LoadGenerator>>& gens, steady_clock::time_point killedAt,
                             double restartSeconds)
{
    RestartResult r;
    r.killedAt = killedAt;
    r.seconds = restartSeconds;
    long pairedAtLoss = 0;
    std::map<std::pair<int, int>, int> backAt;
    steady_clock::time_point lastBack{};
    steady_clock::time_point lastSeat{};
    for (const auto& g : gens) {
        lastSeat = std::max(lastSeat, g->lastSeatBackAt());
        pairedAtLoss += g->counters().pairedAtLoss;
        for (const std::pair<int, int>& table : g->resumedTables()) {
            ++backAt[table];
        }
        lastBack = std::max(lastBack, g->lastResumedAt());
    }
    // pairedAtLoss counts people, two to a table: 400 seated players were 200 games.
    r.before = pairedAtLoss / 2;
    r.resumed = std::count_if(backAt.begin(), backAt.end(), [](const auto& t) { return t.second >= 2; });
    const auto since = [killedAt](steady_clock::time_point t) {
        // When nobody came back the time is still the clock's epoch, which lies before the kill,
        // and the figure is 0 instead of a negative number.
        return t > killedAt ? duration<double>(t - killedAt).count() : 0.0;
    };
    r.lastSeatAfter = since(lastSeat);
    r.lastBackAfter = since(lastBack);
    return r;
}

// This process's share of the players: connected (at most two minutes), then `betweenPhases`,
// then the steady phase, with the started server killed and started again `o.restartAt` seconds
// into it when `restart` is given.
PlayResult playShare(const Options& o, int port, int clients, int firstIndex, Progress& p, std::FILE* recorded,
                     ServerProcess* restart, const std::function<void()>& betweenPhases)
{
    // Several generators, each with its share of the clients on its own thread, so the clients'
    // side of a move never waits behind thousands of other clients' work.
    const int threads = std::max(1, std::min(o.threads, clients));
    std::vector<std::unique_ptr<LoadGenerator>> gens;
    // There is at least one generator even with no clients, so churners can run on their own.
    for (int t = 0; t < threads; ++t) {
        gens.push_back(std::make_unique<LoadGenerator>(port));
        gens.back()->m_keys = o.keys;
        gens.back()->m_recordedLog = recorded;
        // The rate is meant for the whole run, so each generator gets a part of it: 2000 over 8
        // threads and 4 processes is 250, then 62 by whole division. The floor of 1 keeps a small
        // rate from becoming 0.
        gens.back()->m_connectRate = std::max(1, o.rate / threads / o.processes);
        // Divided by the threads of this process only, so the limit holds for each process by
        // itself: 64 over 8 threads is 8 for each generator.
        gens.back()->m_maxConnecting = std::max(1, o.inFlight / threads);
        gens.back()->m_reclaim = o.reclaim;
    }
    for (int i = 0; i < clients; ++i) {
        // Numbered over all processes, so the mix alternates as it would in a single one. Client 0
        // joins in mode 0 and client 1 in mode 2, and a share that begins at client 3 begins with
        // mode 2.
        const int n = firstIndex + i;
        int mode = o.mode == "0" ? 0 : o.mode == "2" ? 2 : (n % 2 == 0 ? 0 : 2);
        // Dealt out in turn, so the generators' numbers of clients differ by at most one.
        gens[static_cast<std::size_t>(i % threads)]->addClient(LoadGenerator::Behaviour::Player, mode);
    }
    PlayResult r;
    runAll(gens, steady_clock::now() + seconds(120), p, true);
    r.rampSeconds = duration<double>(steady_clock::now() - p.start).count();
    betweenPhases();
    // The baselines are taken while no generator runs, because the generators' threads change
    // these counters and lists. The lists grow at the end, so their present sizes mark where the
    // steady phase starts in them.
    r.atStart = sum(gens);
    std::vector<std::size_t> latencyStart;
    std::vector<std::size_t> joinStart;
    std::vector<std::size_t> timedStart;
    for (const auto& g : gens) {
        latencyStart.push_back(g->latencies().size());
        joinStart.push_back(g->joinLatencies().size());
        timedStart.push_back(g->timedLatencies().size());
        // Set only now, so no churner starts while the steady players are still connecting. With
        // 20 a second, 8 generators and 2 processes, each generator starts 1.25 a second.
        g->m_churnRate = static_cast<double>(o.churn) / static_cast<double>(gens.size()) / o.processes;
    }
    const auto steadyStart = steady_clock::now();
    const auto steadyEnd = steadyStart + seconds(o.duration);
    if (restart != nullptr) {
        // The generator threads have been joined when this returns, so the server is killed while
        // no generator runs. The generators can notice their lost connections only when the next
        // runAll() starts them again.
        runAll(gens, steadyStart + seconds(o.restartAt), p, false);
        const auto killedAt = steady_clock::now();
        if (!restart->killAndRestart()) {
            std::fprintf(stderr, "loadgen: the server did not answer again after its restart\n");
            // The counters and lists of r are not filled on this path, so the caller must look at
            // failed before it uses them.
            r.restart.failed = true;
            return r;
        }
        r.restart.seconds = duration<double>(steady_clock::now() - killedAt).count();
        r.restart.killedAt = killedAt;
        std::printf("  killed the server and started it again (pid %d) in %.2f s\n", restart->pid(), r.restart.seconds);
        std::fflush(stdout);
        // The restarted server is a new process, and later samples have to read that one.
        p.pid = restart->pid();
    }
    // With --deals, in slices of a second, so the play ends soon after the last deal asked for.
    do {
        // steadyEnd was fixed before any restart, so the time the server was down belongs to the
        // steady phase. Without --deals one call runs to the end. With it the total is read
        // between slices, when the threads are joined, and it includes deals done before the
        // steady phase.
        runAll(gens, o.deals > 0 ? std::min(steadyEnd, steady_clock::now() + seconds(1)) : steadyEnd, p, false);
    } while (o.deals > 0 && steady_clock::now() < steadyEnd && sum(gens).dealsCompleted < o.deals);
    r.end = sum(gens);
    for (std::size_t g = 0; g < gens.size(); ++g) {
        const auto& l = gens[g]->latencies();
        // Copies from the recorded start index to the end: with 120 times before the steady phase
        // and 500 now, the last 380 are taken.
        r.steadyLatencies.insert(r.steadyLatencies.end(), l.begin() + static_cast<std::ptrdiff_t>(latencyStart[g]), l.end());
        const auto& j = gens[g]->joinLatencies();
        r.joinLatencies.insert(r.joinLatencies.end(), j.begin() + static_cast<std::ptrdiff_t>(joinStart[g]), j.end());
        const auto& t = gens[g]->timedLatencies();
        r.timed.insert(r.timed.end(), t.begin() + static_cast<std::ptrdiff_t>(timedStart[g]), t.end());
        const auto& z = gens[g]->resumes();
        // There is no start index for these, so a seat given back before the steady phase counts
        // too.
        r.resumes.insert(r.resumes.end(), z.begin(), z.end());
        r.live += gens[g]->liveClients();
    }
    if (restart != nullptr) {
        // The whole struct is replaced here, so the moment of the kill and the time it took are
        // passed in to be kept.
        r.restart = restartFigures(gens, r.restart.killedAt, r.restart.seconds);
    }
    return r;
}

// Writes the number of elements, then the elements as raw bytes, so T must be a plain type without
// pointers, as uint32_t and Timed are. The reader is the same program in the process that forked
// this one, so sizes and layout agree.
template <class T>
void writeVector(FILE* f, const std::vector<T>& v)
{
    const std::uint64_t n = v.size();
    std::fwrite(&n, sizeof n, 1, f);
    std::fwrite(v.data(), sizeof(T), v.size(), f);
}

// Appends to v, so the lists of several processes gather in one: with 100 elements held and 50 in
// the file, v grows to 150 and the new ones start at index 100. False when the count or some of
// the elements cannot be read; an empty list is a success, as fread() of 0 elements returns 0.
template <class T>
bool readVector(FILE* f, std::vector<T>& v)
{
    std::uint64_t n = 0;
    if (std::fread(&n, sizeof n, 1, f) != 1) {
        return false;
    }
    const std::size_t at = v.size();
    v.resize(at + n);
    return std::fread(v.data() + at, sizeof(T), n, f) == n;
}

// The order of the writes is the file's format, and readResult() has to read the same fields in
// the same order. The restart figures are left out because parse() allows a restart only with one
// process. When the file cannot be opened, the parent finds none and reports the figures as
// missing.
void writeResult(const std::string& path, const PlayResult& r)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    std::fwrite(&r.atStart, sizeof r.atStart, 1, f);
    std::fwrite(&r.end, sizeof r.end, 1, f);
    std::fwrite(&r.live, sizeof r.live, 1, f);
    std::fwrite(&r.rampSeconds, sizeof r.rampSeconds, 1, f);
    writeVector(f, r.steadyLatencies);
    writeVector(f, r.joinLatencies);
    writeVector(f, r.timed);
    writeVector(f, r.resumes);
    std::fclose(f);
}

// Adds a process's result to `all`; false when its file cannot be read whole.
bool readResult(const std::string& path, PlayResult& all)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // The counters wait in r and are added only when the whole file was read. The lists are read
    // straight onto those of all.
    PlayResult r;
    bool ok = std::fread(&r.atStart, sizeof r.atStart, 1, f) == 1 && std::fread(&r.end, sizeof r.end, 1, f) == 1 &&
              std::fread(&r.live, sizeof r.live, 1, f) == 1 && std::fread(&r.rampSeconds, sizeof r.rampSeconds, 1, f) == 1 &&
              readVector(f, all.steadyLatencies) && readVector(f, all.joinLatencies) && readVector(f, all.timed) &&
              readVector(f, all.resumes);
    std::fclose(f);
    if (ok) {
        add(all.atStart, r.atStart);
        add(all.end, r.end);
        all.live += r.live;
        // The processes connect side by side, so the slowest one gives the time for all, while
        // counters and live clients add up.
        all.rampSeconds = std::max(all.rampSeconds, r.rampSeconds);
    }
    return ok;
}

// The players spread over `o.processes` processes (the descriptor limit is per process): each
// connects its share, they all begin the steady phase together, and their figures come back
// here as one.
PlayResult playInProcesses(const Options& o, int port, Progress& p, std::FILE* recorded,
                           const std::function<void()>& betweenPhases)
{
    char dir[] = "/tmp/crib-loadgen-XXXXXX";
    PlayResult all;
    if (mkdtemp(dir) == nullptr) {
        return all;
    }
    // The parent's side of one child. ready brings a byte when the child has finished connecting,
    // go carries the byte that lets it start the steady phase, and result names the file it leaves
    // its figures in.
    struct Child {
        pid_t pid = -1;
        int ready = -1;
        int go = -1;
        std::string result;
    };
    std::vector<Child> children;
    int first = 0;
    // Nothing buffered may be written twice by the children.
    std::fflush(nullptr);
    for (int i = 0; i < o.processes; ++i) {
        // The first processes take one client more when the division leaves a rest: 10 clients
        // over 4 processes make shares of 3, 3, 2 and 2, starting at clients 0, 3, 6 and 8.
        const int share = o.clients / o.processes + (i < o.clients % o.processes ? 1 : 0);
        int ready[2];
        int go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) {
            break;
        }
        Child child;
        child.result = std::string(dir) + "/part-" + std::to_string(i);
        child.pid = fork();
        if (child.pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            Progress own;
            // Only the parent samples the server, so a child has no process to read and prints no
            // progress lines.
            own.pid = -1;
            // The steady clock is common to the processes of one machine. Connecting is therefore
            // timed from the parent's start, and the moments stamped on a child's moves can be
            // compared with the parent's start of the steady phase.
            own.start = p.start;
            // The callback runs in the child between its two phases: it reports that connecting is
            // over, then blocks in read() until the parent has heard from the others and answers.
            const PlayResult r = playShare(o, port, share, first, own, recorded, nullptr, [&] {
                const char byte = 'R';
                (void)!::write(ready[1], &byte, 1);
                char started = 0;
                (void)!::read(go[0], &started, 1);
            });
            writeResult(child.result, r);
            // _exit() does not flush stdio, so this has to. Returning instead would unwind into
            // main(), whose ServerProcess would then stop the server that the other children are
            // still using.
            std::fflush(stdout);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        // The parent's copies of the other two ends are closed by now, before the next fork. The
        // child is then the only holder of the writing end of ready, so if it dies early the read
        // below meets end of file and does not wait for ever.
        child.ready = ready[0];
        child.go = go[1];
        children.push_back(child);
        first += share;
    }
    // Every process connected (or gave up): the steady phase begins for all at once.
    for (Child& child : children) {
        // Reading from the children in turn finishes only when the slowest is ready; a byte sent
        // earlier waits in its pipe.
        char byte = 0;
        (void)!::read(child.ready, &byte, 1);
    }
    // The children that reported are blocked on their go pipes at this point, so the server's
    // starting figures are taken before any of them plays on.
    betweenPhases();
    for (Child& child : children) {
        const char byte = 'G';
        (void)!::write(child.go, &byte, 1);
    }
    // The server's figures are sampled here meanwhile.
    const auto until = steady_clock::now() + seconds(o.duration + 130);
    // The children are reaped in turn, with a sample of the server about every 250 ms. They share
    // one deadline: once it has passed, each remaining child is polled once and its file is read
    // as it stands.
    for (Child& child : children) {
        while (waitpid(child.pid, nullptr, WNOHANG) == 0 && steady_clock::now() < until) {
            ProcSample s = ProcStats::sample(p.pid);
            p.peakRssKiB = std::max(p.peakRssKiB, s.rssKiB);
            p.peakThreads = std::max(p.peakThreads, s.threads);
            p.peakFds = std::max(p.peakFds, s.openFds);
            std::this_thread::sleep_for(milliseconds(250));
        }
        ::close(child.ready);
        ::close(child.go);
        if (!readResult(child.result, all)) {
            std::fprintf(stderr, "loadgen: the figures of process %d are missing\n", static_cast<int>(child.pid));
        }
        std::remove(child.result.c_str());
    }
    ::rmdir(dir);
    return all;
}

// The 99th percentile of the moves answered in each window of `windowSeconds` from `startMs`.
void printWindows(const std::vector<LoadGenerator::Timed>& timed, std::uint64_t startMs, int windowSeconds)
{
    if (timed.empty()) {
        return;
    }
    std::map<std::uint64_t, std::vector<std::uint32_t>> windows;
    for (const LoadGenerator::Timed& t : timed) {
        // The min keeps the unsigned subtraction from wrapping when a move was answered before
        // startMs; such a move falls in window 0. With startMs 5000 and windows of 5 s, a move at
        // 12500 is 7500 ms in, so it falls in window 1, printed as 5-10 s.
        windows[(t.atMs - std::min(t.atMs, startMs)) / (static_cast<std::uint64_t>(windowSeconds) * 1000)].push_back(t.us);
    }
    // The map is ordered by window number, so the lines come out in order of time. A window in
    // which no move was answered has no entry and gets no line.
    for (auto& [w, v] : windows) {
        std::printf("result: window %3llu-%3llu s: moves=%zu p99=%.2f ms max=%.2f ms\n",
                    static_cast<unsigned long long>(w * windowSeconds), static_cast<unsigned long long>((w + 1) * windowSeconds),
                    v.size(), percentile(v, 0.99), percentile(v, 1.0));
    }
}

// Connects the players, runs the steady phase and prints the figures. atSteadyStart goes to
// playShare() or playInProcesses() as the step between the two phases, and what it stores is later
// subtracted from the figures at the end. Returns 0 only without protocol errors and unexpected
// disconnects and, with --deals, when enough deals were done. restart is null unless the server is
// to be killed midway.
int runPlay(const Options& o, int port, pid_t pid, int httpPort, const std::string& adminToken, ServerProcess* restart)
{
    // fclose as the deleter closes the log on each way out, and it is not called while the pointer
    // is null. The log is opened for appending, so the lines of earlier runs stay.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> recorded(nullptr, std::fclose);
    if (!o.recorded.empty()) {
        recorded.reset(std::fopen(o.recorded.c_str(), "a"));
        if (!recorded) {
            std::fprintf(stderr, "loadgen: cannot write %s\n", o.recorded.c_str());
            return 1;
        }
    }
    Progress p;
    p.pid = pid;
    p.start = steady_clock::now();
    std::printf("play: %d clients in %d process(es) of %d threads, join mode %s%s, %d s steady\n", o.clients,
                o.processes, o.threads, o.mode.c_str(), o.reclaim ? " (reclaiming seats)" : "", o.duration);
    std::fflush(stdout);
    ProcSample before;
    // -1 means not read, the same value metric() returns on failure. The lines about check rounds
    // and written records appear only when their totals were read both before and after.
    long roundsBefore = -1;
    long lateBefore = -1;
    long recordsBefore = -1;
    steady_clock::time_point steadyStart;
    const auto atSteadyStart = [&] {
        before = ProcStats::sample(pid);
        roundsBefore = metric(httpPort, adminToken, "cribbage_room_check_rounds_total");
        lateBefore = metric(httpPort, adminToken, "cribbage_room_check_rounds_late_total");
        recordsBefore = metric(httpPort, adminToken, "cribbage_records_written_total");
        // Taken after the requests above, so the time they need does not count as steady play.
        steadyStart = steady_clock::now();
        // A scraper watching the server can line its window up with the steady phase.
        std::printf("steady: begins after %.1f s of connecting\n", duration<double>(steadyStart - p.start).count());
        std::fflush(stdout);
        if (!o.readyFile.empty()) {
            // For a script that acts during the steady phase (the cluster bench kills a server).
            FILE* f = std::fopen(o.readyFile.c_str(), "w");
            if (f != nullptr) {
                // Milliseconds of the steady clock, the scale of Timed::atMs, and not a time of
                // day.
                std::fprintf(f, "%lld\n", static_cast<long long>(duration_cast<milliseconds>(steadyStart.time_since_epoch()).count()));
                std::fclose(f);
            }
        }
    };
    // Only the path with one process receives restart: killing and reaping the server needs
    // waitpid(), which works only for the caller's own child, and the server is a child of this
    // process.
    const PlayResult r = o.processes > 1 ? playInProcesses(o, port, p, recorded.get(), atSteadyStart)
                                         : playShare(o, port, o.clients, 0, p, recorded.get(), restart, atSteadyStart);
    if (r.restart.failed) {
        return 1;
    }
    ProcSample after = ProcStats::sample(p.pid);
    const long roundsAfter = metric(httpPort, adminToken, "cribbage_room_check_rounds_total");
    const long lateAfter = metric(httpPort, adminToken, "cribbage_room_check_rounds_late_total");
    const long recordsAfter = metric(httpPort, adminToken, "cribbage_records_written_total");
    const long recordFailures = metric(httpPort, adminToken, "cribbage_record_write_failures_total");
    // Measured, not copied from --duration, because --deals can end the play sooner. It is the
    // divisor for the records a second and the CPU cores below.
    const double steadySeconds = duration<double>(steady_clock::now() - steadyStart).count();
    const LoadGenerator::Counters& k = r.end;
    const LoadGenerator::Counters& atStart = r.atStart;
    std::printf("result: clients=%d connected=%ld (in %.1f s) connect_failures=%ld version_timeouts=%ld "
                "live_at_end=%d\n",
                o.clients, k.connected, r.rampSeconds, k.connectFailures, k.versionTimeouts, r.live);
    std::printf("result: steady %.0f s: deals_completed=%ld games_completed=%ld (counted once per client seat; "
                "whole run deals=%ld games=%ld)\n",
                steadySeconds, k.dealsCompleted - atStart.dealsCompleted, k.gamesCompleted - atStart.gamesCompleted,
                k.dealsCompleted, k.gamesCompleted);
    std::printf("result: protocol_errors=%ld unexpected_disconnects=%ld moves=%ld oks=%ld chats_sent=%ld "
                "chats_received=%ld game_states=%ld\n",
                k.protocolErrors, k.unexpectedDisconnects, k.movesSent, k.oksSent, k.chatsSent, k.chatsReceived,
                k.gameStates);
    std::printf("result: move_to_state over %zu moves: median=%.2f ms p99=%.2f ms max=%.2f ms\n",
                r.steadyLatencies.size(), percentile(r.steadyLatencies, 0.5), percentile(r.steadyLatencies, 0.99),
                percentile(r.steadyLatencies, 1.0));
    if (o.keys) {
        std::printf("result: keys accepted=%ld deals recorded=%ld (announced by the server, once per keyed seat)\n",
                    k.keysAccepted, k.dealsRecorded);
    }
    if (o.reclaim) {
        std::vector<std::uint32_t> resumeTimes;
        for (const LoadGenerator::Timed& t : r.resumes) {
            resumeTimes.push_back(t.us);
        }
        std::printf("result: extension: redirects=%ld connections_lost=%ld seats_given_back=%ld seats_not_kept=%ld "
                    "back_after median=%.0f ms max=%.0f ms\n",
                    k.redirects, k.connectionsLost, k.reclaimsGivenBack, k.reclaimsRefused, percentile(resumeTimes, 0.5),
                    percentile(resumeTimes, 1.0));
    }
    if (o.splitSeconds > 0) {
        const auto startMs = static_cast<std::uint64_t>(duration_cast<milliseconds>(steadyStart.time_since_epoch()).count());
        std::vector<std::uint32_t> first;
        std::vector<std::uint32_t> second;
        // The mark itself belongs to the second part: with --split 30 and a start at 5000 ms, a
        // move answered at 34999 goes to first and one at 35000 to second.
        for (const LoadGenerator::Timed& t : r.timed) {
            (t.atMs < startMs + static_cast<std::uint64_t>(o.splitSeconds) * 1000 ? first : second).push_back(t.us);
        }
        std::printf("result: first %d s: move_to_state over %zu moves: median=%.2f ms p99=%.2f ms max=%.2f ms\n",
                    o.splitSeconds, first.size(), percentile(first, 0.5), percentile(first, 0.99), percentile(first, 1.0));
        std::printf("result: after %d s: move_to_state over %zu moves: median=%.2f ms p99=%.2f ms max=%.2f ms\n",
                    o.splitSeconds, second.size(), percentile(second, 0.5), percentile(second, 0.99),
                    percentile(second, 1.0));
    }
    if (o.windowSeconds > 0) {
        printWindows(r.timed, static_cast<std::uint64_t>(duration_cast<milliseconds>(steadyStart.time_since_epoch()).count()),
                     o.windowSeconds);
    }
    if (o.churn > 0) {
        std::printf("result: churn %d/s: churns_done=%ld churns_failed=%ld join_to_state median=%.2f ms p99=%.2f ms "
                    "max=%.2f ms\n",
                    o.churn, k.churnsDone, k.churnsFailed, percentile(r.joinLatencies, 0.5),
                    percentile(r.joinLatencies, 0.99), percentile(r.joinLatencies, 1.0));
    }
    if (roundsBefore >= 0 && roundsAfter >= 0) {
        std::printf("result: room check rounds (steady phase) %ld, late %ld (cribbage_room_check_rounds_late_total "
                    "now %ld)\n",
                    roundsAfter - roundsBefore, lateAfter - lateBefore, lateAfter);
    }
    if (recordsBefore >= 0 && recordsAfter >= 0) {
        std::printf("result: records written (steady phase) %ld, %.1f a second; write failures %ld\n",
                    recordsAfter - recordsBefore, static_cast<double>(recordsAfter - recordsBefore) / steadySeconds,
                    recordFailures);
    }
    // After a restart the CPU line is left out, because the two samples come from different
    // processes and the difference of their CPU seconds would mean nothing.
    if (restart != nullptr) {
        const RestartResult& x = r.restart;
        std::printf("result: restart: server killed (SIGKILL) and answering again in %.2f s; games of two people "
                    "before=%ld resumed=%ld (%.1f%%)\n",
                    x.seconds, x.before, x.resumed,
                    x.before > 0 ? 100.0 * static_cast<double>(x.resumed) / static_cast<double>(x.before) : 0.0);
        std::printf("result: restart: connections lost=%ld seats given back=%ld refused=%ld; the last seat given back "
                    "%.2f s after the kill, the last player's first move after it answered %.2f s after\n",
                    k.connectionsLost, k.reclaimsGivenBack, k.reclaimsRefused, x.lastSeatAfter, x.lastBackAfter);
    } else if (before.ok && after.ok) {
        // CPU seconds used, divided by the seconds that passed: 90 seconds of CPU in a phase of 60
        // make 1.50 cores.
        std::printf("result: server cpu=%.2f cores (steady phase) rss=%ld MiB (peak %ld MiB) threads=%d (peak %d) "
                    "open_fds=%d (peak %d)\n",
                    (after.cpuSeconds - before.cpuSeconds) / steadySeconds, after.rssKiB / 1024, p.peakRssKiB / 1024,
                    after.threads, p.peakThreads, after.openFds, p.peakFds);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("result: load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    std::fflush(stdout);
    // Compares the same whole-run total that ends the slices in playShare(), not the steady-phase
    // difference printed above.
    const bool dealsDone = o.deals == 0 || k.dealsCompleted >= o.deals;
    return k.protocolErrors == 0 && k.unexpectedDisconnects == 0 && dealsDone ? 0 : 1;
}

// Waits until the server's descriptors settle at or below `target`, at most `limit`.
ProcSample settle(pid_t pid, int target, seconds limit)
{
    auto until = steady_clock::now() + limit;
    // A server needs a moment to close its side after clients have left, so a single sample could
    // count sockets that are about to go. The last sample is returned whether or not the target
    // was reached.
    ProcSample s = ProcStats::sample(pid);
    while (steady_clock::now() < until && s.openFds > target) {
        std::this_thread::sleep_for(milliseconds(250));
        s = ProcStats::sample(pid);
    }
    return s;
}

// Runs the cycles in batches, each with a generator of its own. The run passes when no cycle
// failed and the server ends with no more descriptors open than at the start; memory and threads
// are printed but do not decide the status.
int runSoak(const Options& o, int port, pid_t pid)
{
    std::printf("soak: %d cycles, %d at a time, half misbehaving\n", o.soakCycles, o.concurrency);
    ProcSample start = ProcStats::sample(pid);
    const LoadGenerator::Behaviour bad[] = {
        LoadGenerator::Behaviour::WrongVersion,
        LoadGenerator::Behaviour::HalfMessage,
        LoadGenerator::Behaviour::Silent,
        LoadGenerator::Behaviour::OversizedLength,
    };
    long done = 0;
    long failed = 0;
    long peakFds = start.openFds;
    long peakRss = start.rssKiB;
    int issued = 0;
    ProcSample warm;
    auto began = steady_clock::now();
    while (issued < o.soakCycles) {
        const int batch = std::min(o.concurrency, o.soakCycles - issued);
        LoadGenerator gen(port);
        gen.m_connectRate = o.rate;
        gen.m_maxConnecting = o.inFlight;
        for (int i = 0; i < batch; ++i, ++issued) {
            // Even cycles are polite and odd ones take the misbehaviours in turn: cycles 1, 3, 5
            // and 7 give indices 0, 1, 2 and 3. Without the halving, odd numbers modulo 4 would
            // reach only 1 and 3.
            gen.addClient(issued % 2 == 0 ? LoadGenerator::Behaviour::Polite : bad[(issued / 2) % 4], 0);
        }
        gen.run(steady_clock::now() + seconds(30), true);
        done += gen.counters().cyclesDone;
        // Clients still pending when the batch ends, at the latest after its 30 seconds, count as
        // failed cycles, so a server that stops answering cannot pass.
        failed += gen.counters().cyclesFailed + gen.pendingClients();
        ProcSample s = ProcStats::sample(pid);
        peakFds = std::max<long>(peakFds, s.openFds);
        peakRss = std::max(peakRss, s.rssKiB);
        // Taken once, after the first batch has settled. Memory the server sets aside on first use
        // is in this figure already, which makes it a better base than the start for judging
        // growth over the later batches.
        if (!warm.ok) {
            warm = settle(pid, start.openFds, seconds(10));
        }
    }
    const double took = duration<double>(steady_clock::now() - began).count();
    ProcSample end = settle(pid, start.openFds, seconds(20));
    std::printf("result: cycles=%d done=%ld failed=%ld in %.1f s\n", o.soakCycles, done, failed, took);
    std::printf("result: server open_fds start=%d peak=%ld end=%d; threads start=%d end=%d\n", start.openFds, peakFds,
                end.openFds, start.threads, end.threads);
    std::printf("result: server rss start=%ld KiB, after the first %d cycles=%ld KiB, peak=%ld KiB, end=%ld KiB\n",
                start.rssKiB, std::min(o.concurrency, o.soakCycles), warm.rssKiB, peakRss, end.rssKiB);
    std::fflush(stdout);
    return failed == 0 && end.openFds <= start.openFds ? 0 : 1;
}

// Fills a server past its descriptor limit, lets clients leave and looks whether others get in.
// With a limit of 100 there are 200 clients, while main() sets max_connections to 400, so the
// descriptors run out before that setting can turn anyone away.
int runExhaust(const Options& o, ServerProcess& server)
{
    const int clients = static_cast<int>(o.exhaustLimit * 2);
    std::printf("exhaust: server open-file limit %ld, %d clients\n", o.exhaustLimit, clients);
    LoadGenerator gen(server.gamePort());
    gen.m_connectRate = o.rate;
    gen.m_maxConnecting = o.inFlight;
    for (int i = 0; i < clients; ++i) {
        gen.addClient(LoadGenerator::Behaviour::Player, 0);
    }
    gen.run(steady_clock::now() + seconds(15));
    ProcSample full = ProcStats::sample(server.pid());
    std::printf("result: phase 1: live=%d of %d, server open_fds=%d, accept retries logged=%d, server alive=%s\n",
                gen.liveClients(), clients, full.openFds, server.countLogLines("ERROR on accept, retrying"),
                full.ok ? "yes" : "no");
    // As many clients are closed as had finished their handshake, not a fixed half, since how many
    // got in depends on the descriptors the server needs for itself.
    const int leave = gen.liveClients();
    gen.closeClients(leave);
    gen.run(steady_clock::now() + seconds(20));
    ProcSample later = ProcStats::sample(server.pid());
    const auto& k = gen.counters();
    std::printf("result: phase 2: %d left, then live=%d connected_total=%ld connect_failures=%ld "
                "protocol_errors=%ld unexpected_disconnects=%ld server open_fds=%d alive=%s\n",
                leave, gen.liveClients(), k.connected, k.connectFailures, k.protocolErrors,
                k.unexpectedDisconnects, later.openFds, later.ok ? "yes" : "no");
    std::fflush(stdout);
    // Passes when the server process can still be read and at least one client is live after the
    // second phase. Failed connections do not count against it, because running out is the point
    // of this run.
    return later.ok && gen.liveClients() > 0 ? 0 : 1;
}

// Nothing when the program is to go on; otherwise its exit status, after --help, --version or an
// error, in the style every program of ours shares.
std::optional<int> parse(int argc, char** argv, Options& o)
{
    // Named as it was run: the packages install it as cribbage-loadgen.
    const std::string self = argv[0];
    // When the name has no slash, find_last_of() returns npos, and npos + 1 wraps to 0, so the
    // whole name is kept.
    ProgramOptions parser(self.substr(self.find_last_of('/') + 1), "[options]",
                          "Play mode (default): N clients handshake, identify, ping each second, join, play every move\n"
                          "asked of them, confirm every show and chat now and then, for the given time.");
    // Numbers are parsed into long long copies that start from the defaults in o and are narrowed
    // back at the end. kMany and the smaller upper limits keep the given values within the range
    // of int.
    long long clients = o.clients, duration = o.duration, deals = o.deals, soak = o.soakCycles;
    long long concurrency = o.concurrency, exhaust = o.exhaustLimit, port = o.port, pid = o.pid;
    long long maxConnections = o.maxConnections, rate = o.rate, inFlight = o.inFlight, threads = o.threads;
    long long churn = o.churn;
    constexpr long long kMany = 10000000;
    parser.number("--clients", "N", "clients (default 1000)", 0, kMany, clients);
    parser.number("--duration", "S", "seconds of steady play after all have connected (default 60)", 0, kMany, duration);
    parser.number("--deals", "N",
                  "end the play sooner, once N deals are done (counted per client seat);\n"
                  "exit status 1 when fewer were done within the duration",
                  0, kMany, deals);
    parser.value("--mode", "0|2|mix", "join mode: 0 against the computer, 2 in pairs, mix half each (default mix)",
                 [&](const std::string& v) {
                     o.mode = v;
                     return v == "0" || v == "2" || v == "mix";
                 });
    parser.number("--soak", "CYCLES", "soak mode instead: connect/handshake/disconnect cycles, half misbehaving", 0,
                  kMany, soak);
    parser.number("--concurrency", "K", "soak cycles in flight at once (default 200)", 1, kMany, concurrency);
    parser.number("--exhaust", "LIMIT",
                  "descriptor exhaustion: the server runs with an open-file limit of LIMIT,\n"
                  "2 x LIMIT clients connect, half leave, the rest must get in",
                  1, kMany, exhaust);
    // The range applies to a port that is given; without the option the default of -1 stays, and
    // main() takes that as the order to start a server.
    parser.number("--port", "P",
                  "drive the running server (or a proxy in front of servers) on this game port\n"
                  "instead of starting one",
                  1, 65535, port);
    parser.number("--pid", "PID", "with --port: the running server's process, read for its CPU, memory and descriptors",
                  1, 4194304, pid);
    parser.text("--server", "PATH",
                "the cribbage-server program to start (default: the one installed beside\n"
                "this program, else the one built with it)",
                o.server);
    parser.number("--max-connections", "M", "max_connections of a started server (default clients + 100)", 1, kMany,
                  maxConnections);
    parser.number("--rate", "R", "connection attempts per second (default 2000)", 1, kMany, rate);
    parser.number("--in-flight", "K", "connections being set up at once (default 64)", 1, kMany, inFlight);
    parser.number("--threads", "T", "play mode: client threads, each with its share of the clients (default 8)", 1,
                  1024, threads);
    parser.number("--churn", "N",
                  "play mode: N more clients a second connect beside the steady players, join\n"
                  "in mode 2 and leave at their first game state (join-to-state times shown)",
                  0, kMany, churn);
    parser.value("--bot-level", "L", "bot_level of a started server, normal, expert or master (default: the server's)",
                 [&](const std::string& v) {
                     o.botLevel = v;
                     return v == "normal" || v == "expert" || v == "master";
                 });
    parser.text("--records", "PATH",
                "records_database of a started server (default: none kept); relative to its\n"
                "temporary folder, which goes with it",
                o.records);
    parser.flag("--keys",
                "players take the server's extension and prove a key of their own before\n"
                "they join; the deals the server says it recorded are counted",
                o.keys);
    parser.text("--recorded", "FILE", "with --keys: each recorded deal the server announces, as a line GAME DEAL",
                o.recorded);
    parser.flag("--reclaim",
                "play mode: players speak the extension as the app does: they keep their seat\n"
                "tokens, follow redirects to other servers of a cluster with their tickets and,\n"
                "when the connection is lost, come back to the first port a second later and\n"
                "ask for their seats again (seats given back and how soon are shown)",
                o.reclaim);
    // Both flags set the same field, so giving either one or both has the same effect.
    parser.flag("--extension", "the same as --reclaim (the name the cluster bench uses)", o.reclaim);
    parser.value("--snapshots", "on|off", "room snapshots of a started server (default on, the server's default)",
                 [&](const std::string& v) {
                     o.snapshots = v == "on";
                     return v == "on" || v == "off";
                 });
    long long restartAt = o.restartAt;
    parser.number("--restart-at", "S",
                  "play mode with --reclaim: S seconds into the steady play, kill the started\n"
                  "server with SIGKILL and start it again; shows how many games went on",
                  1, kMany, restartAt);
    long long processes = o.processes, windows = o.windowSeconds, split = o.splitSeconds;
    parser.number("--processes", "P",
                  "play mode: spread the clients over P processes (each has its own descriptor\n"
                  "limit) and report their figures as one (default 1)",
                  1, 1024, processes);
    parser.number("--windows", "S", "also show the move-to-state p99 of each S seconds of the steady phase", 1, kMany,
                  windows);
    parser.number("--split", "S", "also show the move-to-state times before and after S seconds of the steady phase",
                  1, kMany, split);
    parser.text("--ready-file", "PATH", "write the steady phase's start (steady clock, ms) to PATH when it begins",
                o.readyFile);
    // The text, flag and word options have written into o directly by now, while the numbers are
    // copied back only below, after a successful parse.
    if (const std::optional<int> status = parser.parse(argc, argv)) {
        return status;
    }
    // Without a port main() starts its own server and overwrites pid, so a given one would be
    // silently ignored.
    if (pid > 0 && port <= 0) {
        return parser.fail("--pid goes with --port");
    }
    o.clients = static_cast<int>(clients);
    o.duration = static_cast<int>(duration);
    o.deals = static_cast<long>(deals);
    o.soakCycles = static_cast<int>(soak);
    o.concurrency = static_cast<int>(concurrency);
    o.exhaustLimit = static_cast<long>(exhaust);
    o.port = static_cast<int>(port);
    o.pid = static_cast<pid_t>(pid);
    o.maxConnections = static_cast<int>(maxConnections);
    o.rate = static_cast<int>(rate);
    o.inFlight = static_cast<int>(inFlight);
    o.threads = static_cast<int>(threads);
    o.churn = static_cast<int>(churn);
    o.restartAt = static_cast<int>(restartAt);
    o.processes = static_cast<int>(processes);
    o.windowSeconds = static_cast<int>(windows);
    o.splitSeconds = static_cast<int>(split);
    // A restart needs players that come back for their seats, a server that this program started
    // and can kill, and the one process that holds it. It must also fall before the steady phase
    // ends: with --duration 60, 59 is the latest time accepted.
    if (o.restartAt > 0 && (!o.reclaim || o.port >= 0 || o.restartAt >= o.duration || o.processes > 1)) {
        return parser.fail("--restart-at needs --reclaim, a server it starts, one process, and a time within --duration");
    }
    return std::nullopt;
}

} // namespace

// Starts a server unless a port was given, then does one kind of run: exhaustion goes before soak,
// and soak before play. The exit status is that of the run; the server's own is only printed.
int main(int argc, char** argv)
{
    Options o;
    if (const std::optional<int> status = parse(argc, argv, o)) {
        return *status;
    }
    raiseOpenFileLimit();
    // Lives until main() returns, so its destructor stops the child and removes its folder on an
    // early return as well. With --port it is not started and its pid stays -1.
    ServerProcess server;
    int port = o.port;
    pid_t pid = o.pid;
    if (port < 0) {
        ServerProcess::Options so;
        so.program = o.server;
        so.botLevel = o.botLevel;
        so.recordsDatabase = o.records;
        so.snapshots = o.snapshots;
        // People who lose each other in a restart sit waiting for their seats, not for a computer.
        so.maxWaitForOpponent = o.reclaim ? 60 : 0;
        // Room for the players or one soak batch, whichever is larger, with a margin for churners:
        // 1000 clients, a concurrency of 200 and 20 churners a second give 1000 + 100 + 200 =
        // 1300.
        so.maxConnections =
            o.maxConnections > 0 ? o.maxConnections : std::max(o.clients, o.concurrency) + 100 + 10 * o.churn;
        if (o.exhaustLimit > 0) {
            so.maxConnections = static_cast<int>(o.exhaustLimit * 4);
            so.openFileLimit = o.exhaustLimit;
        }
        if (!server.start(so)) {
            std::fprintf(stderr, "loadgen: could not start %s\n", o.server.c_str());
            return 1;
        }
        port = server.gamePort();
        pid = server.pid();
        std::printf("started %s pid %d on port %d, max_connections %d\n", o.server.c_str(), pid, port,
                    so.maxConnections);
    }
    int status = 0;
    if (o.exhaustLimit > 0) {
        status = runExhaust(o, server);
    } else if (o.soakCycles > 0) {
        status = runSoak(o, port, pid);
    } else {
        status = runPlay(o, port, pid, server.httpPort(), server.adminToken(), o.restartAt > 0 ? &server : nullptr);
    }
    // Stopped here and not left to the destructor, so its exit status can be shown. stop() resets
    // the pid, and the destructor's own call then does nothing.
    if (server.pid() > 0) {
        const int exitStatus = server.stop();
        std::printf("server ended with status %d\n", exitStatus);
    }
    return status;
}
