/*
 * Runs the SQLite snapshot store against real files in a temporary folder. Rooms are saved and
 * removed singly or as a batch, then read back with loadAll, in one test through a second opening
 * of the same file. Together the tests fix which snapshot of a room survives, that a batch is
 * applied in its order, and how opening an unsuitable path fails.
 */
#include "server/SqliteSnapshotStore.h"

#include "engine_services/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The text's characters without a terminating zero, so sizes match those of the literal.
std::vector<unsigned char> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// EXPECT is used because ASSERT cannot leave a function that returns a value; the result may
// therefore be null, and callers assert on it before use.
std::unique_ptr<SqliteSnapshotStore> openStore(const std::string& path)
{
    std::string fault;
    std::unique_ptr<SqliteSnapshotStore> store = SqliteSnapshotStore::open(path, fault);
    EXPECT_TRUE(store) << fault;
    return store;
}

std::vector<SnapshotWrite> loadAll(SnapshotStore& store)
{
    std::vector<SnapshotWrite> rooms;
    EXPECT_EQ(store.loadAll(rooms), SnapshotStore::Result::Done);
    return rooms;
}

TEST(SqliteSnapshotStore, KeepsEachRoomsLatestAcrossOpenings)
{
    TempFolder folder;
    const std::string path = folder.path() + "rooms.sqlite";
    {
        // The block closes this store before the path is opened again, so what is read below must
        // have come from the file.
        auto store = openStore(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->save(3, 1, bytes("three")), SnapshotStore::Result::Done);
        EXPECT_EQ(store->save(1, 1, bytes("one")), SnapshotStore::Result::Done);
        EXPECT_EQ(store->save(3, 2, bytes("three again")), SnapshotStore::Result::Done);
        // An older snapshot of a room never replaces a newer one.
        EXPECT_EQ(store->save(3, 1, bytes("stale")), SnapshotStore::Result::Done);
        // Room 2 is stored and then removed, so it must be absent after reopening. Removing room
        // 99, which was never saved, still answers Done.
        EXPECT_EQ(store->save(2, 5, bytes("two")), SnapshotStore::Result::Done);
        EXPECT_EQ(store->remove(2), SnapshotStore::Result::Done);
        EXPECT_EQ(store->remove(99), SnapshotStore::Result::Done);
    }
    auto store = openStore(path);
    ASSERT_TRUE(store);
    // Rooms come back ordered by id, 1 before 3, although room 3 was saved first.
    const std::vector<SnapshotWrite> rooms = loadAll(*store);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].roomId, 1);
    EXPECT_EQ(rooms[0].bytes, bytes("one"));
    EXPECT_EQ(rooms[1].roomId, 3);
    EXPECT_EQ(rooms[1].sequence, 2u);
    EXPECT_EQ(rooms[1].bytes, bytes("three again"));
}

TEST(SqliteSnapshotStore, WritesABatchInItsOrder)
{
    TempFolder folder;
    // Declared after the folder, so the store is destroyed before the folder object is.
    auto store = openStore(folder.path() + "rooms.sqlite");
    ASSERT_TRUE(store);
    // A room removed and made again within one batch, another saved and removed.
    const std::vector<SnapshotWrite> batch = {
        {4, 1, bytes("four")}, {5, 1, bytes("five")}, {4, 0, {}}, {4, 2, bytes("four anew")}, {5, 0, {}},
    };
    // An entry with sequence 0 and no bytes is a removal. Room 4 goes saved, removed, saved anew
    // and stays; room 5 ends removed. Applying the removals last would lose room 4 too.
    EXPECT_EQ(store->write(batch), SnapshotStore::Result::Done);
    const std::vector<SnapshotWrite> rooms = loadAll(*store);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].roomId, 4);
    EXPECT_EQ(rooms[0].bytes, bytes("four anew"));
}

TEST(SqliteSnapshotStore, RefusesAFileThatIsNoStore)
{
    TempFolder folder;
    const std::string text = folder.path() + "notes.txt";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // open reads it.
    std::ofstream(text) << "not a database, but long enough to look like a header of one, or not at all\n";
    std::string fault;
    EXPECT_FALSE(SqliteSnapshotStore::open(text, fault));
    // The message must name the path, so that whoever reads it can tell which file was refused.
    EXPECT_NE(fault.find(text), std::string::npos) << fault;
    // Missing parent folders are not created; opening fails.
    EXPECT_FALSE(SqliteSnapshotStore::open(folder.path() + "no/such/folder/rooms.sqlite", fault));
}

} // namespace
