// A resource class for the resource-manager tests: the bytes of its file,
// read synchronously or through a background request (which reads into a
// private copy on the loader thread and hands the bytes over in Apply),
// with the thread and the number of reads. BytesResourceLoader makes them
// for whatever extension a test registers it under.
#pragma once
#include <atomic>
#include <utility>

#include "common/qlr_memory.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "plat_sync.h"
#include "resources/qlr_resource.h"
#include "resources/qlr_vobjectresource.h"

namespace bytes_resource {

using namespace qlr;

class BytesResource : public VObjectResource {
public:
    BytesResource(const char* typeName, uint typeId) : m_pTypeName(typeName), m_iTypeId(typeId) {}
    ~BytesResource() override { BytesResource::Unload(); }

    bool HasType(uint id) const override { return id == m_iTypeId || VObjectResource::HasType(id); }
    uint GetTypeID() const override { return m_iTypeId; }
    const char* GetTypeName() const override { return m_pTypeName; }

    bool Load(CInputStream* stream) override
    {
        Unload();
        const int size = stream ? stream->GetSize() : -1;
        if (size < 0)
            return false;
        m_pData = static_cast<uchar*>(MemoryManager::Alloc(static_cast<uint>(size ? size : 1)));
        if (!m_pData || stream->Read(m_pData, size) != size) {
            Unload();
            return false;
        }
        m_iSize = static_cast<uint>(size);
        m_iLoadThread = plat::GetCurrentThreadId();
        ++m_iLoadCount;
        return true;
    }
    LoadResource* CreateResourceLoader() override;
    void Unload() override
    {
        if (m_pData)
            MemoryManager::Free(m_pData);
        m_pData = nullptr;
        m_iSize = 0;
    }
    uint GetSize() override { return m_iSize; }

    // Exchanges loaded contents with another object of the same kind.
    void SwapContents(BytesResource& other)
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_iSize, other.m_iSize);
        std::swap(m_iLoadThread, other.m_iLoadThread);
        m_iLoadCount += other.m_iLoadCount;
        other.m_iLoadCount = 0;
    }
    const uchar* GetData() const { return m_pData; }
    // The thread that read the file last (0 before any load).
    uint GetLoadThread() const { return m_iLoadThread; }
    // How often the file was read.
    uint GetLoadCount() const { return m_iLoadCount; }
    // Background requests of this kind: on by default.
    static void SetBackgroundLoading(bool enabled) { Background().store(enabled); }
    static std::atomic<bool>& Background()
    {
        static std::atomic<bool> enabled{true};
        return enabled;
    }

private:
    const char* m_pTypeName;
    uint m_iTypeId;
    uchar* m_pData = nullptr;
    uint m_iSize = 0;
    uint m_iLoadThread = 0;
    uint m_iLoadCount = 0;
};

// Reads the file on the loader thread into a private object and hands its
// bytes to the target on the main thread.
class LoadBytesResource : public LoadVObjectResource {
public:
    explicit LoadBytesResource(BytesResource* target)
        : LoadVObjectResource(target), m_pTarget(target), m_Private(target->GetTypeName(), target->GetTypeID())
    {
        m_pTarget->AddRef();
    }
    ~LoadBytesResource() override
    {
        m_pTarget->FinishLoading(this);
        m_pTarget->Release();
    }

    CStr GetName() override { return m_pTarget->GetName(); }
    bool DoLoad() override
    {
        FileSystem* fs = GetFileSystem();
        VFile* file = fs ? fs->Open(m_pTarget->GetFileHandle(), FILEMODE_READ) : nullptr;
        if (!file)
            return false;
        CFileInputStream stream(file, false);
        return m_Private.Load(&stream);
    }
    void Apply() override { m_pTarget->SwapContents(m_Private); }
    uint GetDataSize() override { return m_Private.GetSize(); }

private:
    BytesResource* m_pTarget;
    BytesResource m_Private;
};

inline LoadResource* BytesResource::CreateResourceLoader()
{
    return Background().load() ? new LoadBytesResource(this) : nullptr;
}

// Creates byte resources of one kind.
class BytesResourceLoader : public ResourceLoader {
public:
    BytesResourceLoader(const char* typeName, uint typeId) : m_pTypeName(typeName), m_iTypeId(typeId) {}
    VObjectResource* CreateResource() override { return new BytesResource(m_pTypeName, m_iTypeId); }

private:
    const char* m_pTypeName;
    uint m_iTypeId;
};

} // namespace bytes_resource
