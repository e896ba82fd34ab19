#pragma once

// Where a reading loop takes its bytes from: a socket in the running system, memory in tests and
// fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills exactly n bytes or throws SendException (peer closed, error, end of data).
    virtual void readExact(char* buffer, int n) = 0;
};
