#pragma once

#include <atomic>

// A setting that one thread may change while others read it. Unlike a bare atomic it copies (the
// value, read once), so a record holding it stays copyable.
template <typename T>
class SharedSetting {
public:
    SharedSetting(T value = T{}) : m_value(value) {}
    SharedSetting(const SharedSetting& other) : m_value(other.load()) {}
    SharedSetting& operator=(const SharedSetting& other)
    {
        m_value.store(other.load());
        return *this;
    }
    SharedSetting& operator=(T value)
    {
        m_value.store(value);
        return *this;
    }

    T load() const { return m_value.load(); }
    operator T() const { return load(); }

private:
    std::atomic<T> m_value;
};
