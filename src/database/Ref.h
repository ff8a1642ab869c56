// Counted references to the client's objects. An object starts with no
// reference; AddRef adds one and returns the same object, Release drops one
// and destroys the object when none is left. Ref<T> holds one reference for
// as long as it lives.
#pragma once

#include <atomic>
#include <utility>

namespace tidedb {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() const { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int References() const { return m_References.load(std::memory_order_relaxed); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int> m_References{0};
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* object) : m_Object(object)
    {
        if (m_Object)
            m_Object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_Object) {}
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~Ref() { Reset(); }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }

    void Reset()
    {
        if (T* object = std::exchange(m_Object, nullptr))
            object->Release();
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};

} // namespace tidedb
