#!/usr/bin/env bash
# Builds the client and server test sets under ThreadSanitizer and runs them once: the client's
# connect, reading, pinging and user-interface threads, the in-process server they talk to, and
# the server core's event loop beside the admin interface's worker and the computer's workers, and
# the web door's thread beside the threads that use its streams.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIB_WERROR=ON -DCRIB_TSAN=ON >/dev/null
cmake --build build-tsan -j "${CRIB_JOBS:-$(nproc)}" --target test_client test_server_core test_webdoor test_webplay
cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j "${CRIB_JOBS:-$(nproc)}" --timeout 600 \
  -R '^(Client(Connection|GameManager|Layers|WithServer)|ServerCore|ConnectionMends|LoopMends|BroadcastRules|AdminHttp|Metrics|StandaloneServer|SeatReclaimGame|Drops/SeatReclaimDrop|ChatSender|TurnLimitNotice|ExtensionPlay|CardMasking|ComputerWorkers|StreamClients|ClosingAMember|ClientRecord|RoomCheckSlices|DoorTest|WebDoor|WebPlay)\.'
