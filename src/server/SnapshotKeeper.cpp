#include "server/SnapshotKeeper.h"

#include "server/Lobby.h"
#include "server/RoomRestore.h"
#include "server/SqliteSnapshotStore.h"

#include <utility>

SnapshotKeeper::SnapshotKeeper(std::unique_ptr<SnapshotStore> store, std::vector<SnapshotWrite> stored)
    : m_store(std::move(store)), m_name(m_store->name()), m_stored(std::move(stored)),
      m_writer(std::make_unique<SnapshotWriter>(*m_store))
{
}

std::unique_ptr<SnapshotKeeper> SnapshotKeeper::open(std::unique_ptr<SnapshotStore> store, std::string& fault)
{
    std::vector<SnapshotWrite> stored;
    if (store->loadAll(stored) != SnapshotStore::Result::Done) {
        fault = store->name() + ": the rooms cannot be read";
        return nullptr;
    }
    return std::unique_ptr<SnapshotKeeper>(new SnapshotKeeper(std::move(store), std::move(stored)));
}

std::unique_ptr<SnapshotKeeper> SnapshotKeeper::openFile(const std::string& path, std::string& fault)
{
    std::unique_ptr<SqliteSnapshotStore> store = SqliteSnapshotStore::open(path, fault);
    return store ? open(std::move(store), fault) : nullptr;
}

void SnapshotKeeper::prepare(Lobby& lobby)
{
    // The sink first, so the restored rooms are written again with their seats held.
    lobby.useSnapshots(m_writer.get());
    // The first start restores; a core started again in the same process (tests) starts from its
    // own rooms, which are gone with the core before.
    if (!m_restored) {
        m_restored = true;
        restoreRooms(lobby, std::exchange(m_stored, {}));
    }
}
