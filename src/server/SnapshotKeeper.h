#pragma once

#include "server/SnapshotStore.h"
#include "server/SnapshotWriter.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class Lobby;

// The stand-alone server's room snapshots: the store, what it held when the server started, and
// the writer that keeps it up to date off the loop.
class SnapshotKeeper {
public:
    // The store's rows are read here, once. Null, with `fault` saying why, when the store cannot
    // be opened or read.
    static std::unique_ptr<SnapshotKeeper> open(std::unique_ptr<SnapshotStore> store, std::string& fault);
    // The SQLite file at `path`.
    static std::unique_ptr<SnapshotKeeper> openFile(const std::string& path, std::string& fault);

    // For GameServer::onLobbyMade: the first lobby gets the rooms the store held, and every
    // lobby hands its snapshots to the writer.
    void prepare(Lobby& lobby);
    // Everything handed in so far written, or `limit` passed: true when it all is.
    bool flush(std::chrono::milliseconds limit) { return m_writer->flush(limit); }
    SnapshotWriter& writer() { return *m_writer; }
    const std::string& storeName() const { return m_name; }

private:
    SnapshotKeeper(std::unique_ptr<SnapshotStore> store, std::vector<SnapshotWrite> stored);

    std::unique_ptr<SnapshotStore> m_store;
    std::string m_name;
    std::vector<SnapshotWrite> m_stored;
    bool m_restored = false;
    // Goes before the store it writes to.
    std::unique_ptr<SnapshotWriter> m_writer;
};
