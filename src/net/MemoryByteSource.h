#pragma once

#include "net/ByteSource.h"

#include <cstddef>

// A byte stream held in memory; running out of bytes is a read failure, like a closed peer.
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const char* data, std::size_t size) : m_data(data), m_size(size) {}

    void readExact(char* buffer, int n) override;
    std::size_t remaining() const { return m_size - m_pos; }

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
