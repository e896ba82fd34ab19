/*
 * Serves reads by copying from a memory block at an advancing position.
 */
#include "net/MemoryByteSource.h"

#include "net/SendException.h"

#include <cstring>

void MemoryByteSource::readExact(char* buffer, int n)
{
    if (n <= 0) {
        return;
    }
    if (static_cast<std::size_t>(n) > remaining()) {
        // A short read copies nothing but uses up the rest, so later reads fail too.
        m_pos = m_size;
        throw SendException(-1);
    }
    std::memcpy(buffer, m_data + m_pos, static_cast<std::size_t>(n));
    m_pos += static_cast<std::size_t>(n);
}
