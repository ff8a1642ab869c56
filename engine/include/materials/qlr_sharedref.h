// A counted reference a material class keeps to a shared shader, super
// shader, buffer, texture or material: copying it adds a reference,
// assigning releases the one it replaces, destroying it releases its own.
// The kinds it holds are complete here, so that a class holding them may
// be made, copied and destroyed wherever its header is read.
#pragma once
#include "common/qlr_refcount.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"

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
    // Reads as the object it holds.
    operator T*() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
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

// Releases every reference of an array and empties it.
template <class T, unsigned N> void ResetAll(SharedRef<T> (&refs)[N])
{
    for (SharedRef<T>& ref : refs)
        ref.Reset(nullptr);
}

} // namespace qlr
