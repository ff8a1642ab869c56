// A counted reference a material class keeps to a shared shader, super
// shader, buffer, texture or material: copying it adds a reference,
// assigning releases the one it replaces, destroying it releases its own.
#pragma once
#include "common/qlr_refcount.h"

namespace qlr {

template <class T> class SharedRef {
public:
    SharedRef() = default;
    // Takes over the caller's reference.
    explicit SharedRef(T* object) : m_pObject(object) {}
    SharedRef(const SharedRef& other) : m_pObject(other.m_pObject)
    {
        if (m_pObject)
            static_cast<RefCountObject*>(m_pObject)->AddRef();
    }
    SharedRef& operator=(const SharedRef& other)
    {
        if (this != &other) {
            if (other.m_pObject)
                static_cast<RefCountObject*>(other.m_pObject)->AddRef();
            Reset(other.m_pObject);
        }
        return *this;
    }
    ~SharedRef() { Reset(nullptr); }

    T* Get() const { return m_pObject; }
    // Releases the held object and takes over the caller's reference to the new one.
    void Reset(T* object)
    {
        T* old = m_pObject;
        m_pObject = object;
        if (old)
            static_cast<RefCountObject*>(old)->Release();
    }

private:
    T* m_pObject = nullptr;
};

} // namespace qlr
