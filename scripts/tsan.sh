#!/usr/bin/env bash
# Builds the client, app, server and cluster test sets under ThreadSanitizer and runs them once: the
# app's UI thread (which alone runs the client) beside the in-process server's loop that it reaches
# through the in-memory pair, the stand-alone server's event loop beside the admin interface's
# worker, the computer's workers, the records' writer and the Redis link's thread, and the web door's
# thread beside the threads that use its streams.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIB_WERROR=ON -DCRIB_TSAN=ON >/dev/null
cmake --build build-tsan -j "${CRIB_JOBS:-$(nproc)}" --target test_client test_server_core test_records_server test_cluster test_shell test_screens test_webdoor test_webplay test_server cribbage_app cribbage-server
cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j "${CRIB_JOBS:-$(nproc)}" --timeout 600 \
  -R '^(Client(Connection|GameManager|Layers|WithServer)|ShellTest|GameTableSceneTest|MainMenuTest|ComputerLevelAtLaunch|Reconnect|SeatNotices|ClosedOrSilent/SeatNoticesAfterALoss|OfflineTable|AppOptions|HudWithServerTest|HiddenCards|CardTable|CardTaps|ServerCore|ConnectionMends|LoopMends|BroadcastRules|AdminHttp|Metrics|StandaloneServer|SeatReclaimGame|Drops/SeatReclaimDrop|ChatSender|TurnLimitNotice|ExtensionPlay|CardMasking|ComputerWorkers|StreamClients|ClosingAMember|ClientRecord|RoomCheckSlices|DoorTest|WebDoor|WebPlay|RecordWriter|PlayerKeys|SnapshotWriter|SqliteSnapshotStore|ServerRestart|Cluster|ComingBack/ClusterTakeover|ClusterBehindHaproxy)\.'
