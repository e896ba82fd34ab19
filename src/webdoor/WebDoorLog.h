#pragma once

// The web door's log lines, in one place: operators and tests read them as they stand.
namespace WebDoorLog {
// Level 2.
inline constexpr const char* kListening = "Web site and WebSocket listening on port ";
inline constexpr const char* kRefusedFull = "Web connection refused: too many connections";
inline constexpr const char* kRefusedOrigin = "WebSocket refused: Origin not allowed";
// Level 1.
inline constexpr const char* kBindFailed = "error while binding the web port";
inline constexpr const char* kNoSite = "web_root is not a folder, every file is 404: ";
inline constexpr const char* kAcceptRetry = "ERROR on web accept, retrying: ";
inline constexpr const char* kTextFrame = "WebSocket closed: text frame";
inline constexpr const char* kTooBig = "WebSocket closed: message over the largest message";
inline constexpr const char* kMalformed = "WebSocket closed: malformed frame: ";
inline constexpr const char* kInputBacklog = "WebSocket closed: input not read";
inline constexpr const char* kOutputBacklog = "WebSocket closed: output not taken";
} // namespace WebDoorLog
