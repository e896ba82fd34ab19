#pragma once

// The outcome of one non-blocking transfer on a connection.
enum class IoResult {
    // Everything asked for moved.
    Done,
    // Nothing could move now; wait for the socket to be ready.
    NotReady,
    // Some moved, the rest waits for the socket to be ready.
    Partial,
    // The peer ended the connection.
    Disconnected,
    // The socket failed.
    Error,
};
