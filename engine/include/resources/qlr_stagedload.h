// The background load of a resource into a private staging copy: the
// loader thread reads the resource's file into the copy, the main thread
// swaps the copy into the target when the read worked; a failed read leaves
// the target as it was. The target is held counted while the load lives.
// T provides SetName, Load(CInputStream*), Swap(T&) (reachable from here),
// Unload and the resource's name, file handle and FinishLoading.
#pragma once
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "resources/qlr_resource.h"

namespace qlr {

template <class T> class StagedLoadResource : public LoadVObjectResource {
public:
    explicit StagedLoadResource(T* target) : LoadVObjectResource(target), m_pTarget(target)
    {
        m_pTarget->AddRef();
        // Messages of the staging load name the target.
        m_Staging.SetName(target->GetName().cstr());
    }
    ~StagedLoadResource() override
    {
        m_pTarget->FinishLoading(this);
        m_pTarget->Release();
        m_Staging.Unload();
    }
    StagedLoadResource(const StagedLoadResource&) = delete;
    StagedLoadResource& operator=(const StagedLoadResource&) = delete;

    CStr GetName() override { return m_pTarget->GetName(); }
    bool DoLoad() override
    {
        FileSystem* fs = GetFileSystem();
        VFile* file = fs ? fs->Open(m_pTarget->GetFileHandle(), FILEMODE_READ) : nullptr;
        if (!file)
            return false;
        CFileInputStream stream(file, false);
        m_bLoaded = m_Staging.Load(&stream);
        stream.Close();
        return m_bLoaded;
    }
    void Apply() override
    {
        if (m_bLoaded)
            m_pTarget->Swap(m_Staging);
    }

protected:
    T* m_pTarget; // counted
    T m_Staging;
    bool m_bLoaded = false;
};

} // namespace qlr
