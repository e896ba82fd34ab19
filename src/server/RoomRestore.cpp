/*
 * Walks the stored rows in order, decodes each and hands the readable ones to the lobby, counting
 * and logging the outcome.
 */
#include "server/RoomRestore.h"

#include "server/Lobby.h"
#include "server/LogLines.h"
#include "util/ServerLog.h"

RoomRestoreCount restoreRooms(Lobby& lobby, const std::vector<SnapshotWrite>& stored)
{
    RoomRestoreCount count;
    count.stored = stored.size();
    for (const SnapshotWrite& row : stored) {
        // Comes before decoding, because the unreadable branch leaves the loop early and its row's
        // id must be reserved too.
        lobby.keepRoomIdsAbove(row.roomId);
        const std::optional<RoomSnapshot> snapshot = RoomSnapshot::decode(row.bytes.data(), row.bytes.size());
        // The row's key names the room: bytes of another room's are as broken as any.
        if (!snapshot || snapshot->roomId != row.roomId) {
            ServerLog::log(LOGLEVEL_ERROR, LogLines::kSnapshotUnreadable + std::to_string(row.roomId));
            ++count.unreadable;
            continue;
        }
        // A snapshot the lobby turns down counts as neither restored nor unreadable.
        count.restored += lobby.restoreRoom(*snapshot) ? 1 : 0;
    }
    ServerLog::log(LOGLEVEL_INFO, LogLines::kRoomsRestored + std::to_string(count.restored) + " of " +
                                      std::to_string(count.stored));
    return count;
}
