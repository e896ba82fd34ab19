#pragma once

#include <utility>

namespace engine {

// Reference-counted base of every node and action. A new object holds one reference;
// autorelease() hands that reference to the frame's pool, which drops it when the frame ends.
// Whoever keeps an object (a parent, the action manager, a RefPtr) retains it.
class Ref {
public:
    void retain();
    // Deletes the object when the last reference goes.
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned int m_referenceCount = 1;
};

// An owning pointer that retains what it holds.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->retain(); }
    RefPtr(const RefPtr& o) : m_ptr(o.m_ptr) { if (m_ptr) m_ptr->retain(); }
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    ~RefPtr() { if (m_ptr) m_ptr->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.m_ptr); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept
    {
        if (this != &o) {
            T* old = m_ptr;
            m_ptr = std::exchange(o.m_ptr, nullptr);
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr)
    {
        if (p) p->retain();
        T* old = m_ptr;
        m_ptr = p;
        if (old) old->release();
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const T* p) const { return m_ptr == p; }

private:
    T* m_ptr = nullptr;
};

}  // namespace engine
