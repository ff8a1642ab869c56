// The file system over mounts: everything that does not touch the operating
// system (names, mounts, opening through them, handles, file signs, the
// settings and the "filesystem.log" file). The back end supplies the system
// calls and the page reads through a few virtual operations.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "files/qlr_archive.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_pagecache.h"
#include "plat_file.h"

namespace qlr {

class TiXmlElement;

// One entry of the set of file signs, ordered byte by byte.
struct FileSign {
    using QlrRelocatable = void;
    String text;
    bool operator<(const FileSign& other) const { return qlr::strcmp(text.cstr(), other.text.cstr()) < 0; }
    bool operator==(const FileSign& other) const { return qlr::strcmp(text.cstr(), other.text.cstr()) == 0; }
};

// One "path" element of the "filesystem" settings: directory, name and
// order as their attribute texts (null when absent).
struct FileSystemPathSetting {
    const char* directory;
    const char* name;
    const char* order;
};

// Everything of the file system that does not touch the operating system.
class QLR_API IFileSystem : public FileSystem, public PageReader {
public:
    using FileSystemDef = qlr::FileSystemDef;
    using enum FileSystemDef::MountKind;

    // The engine's page count: 64 MiB of pages.
    static constexpr int NUM_CACHE_PAGES = 2048;

    enum MountFlags : uint { MOUNT_LOG_INVALID = 1, MOUNT_GAME = 2 };

    struct FileHandleRef {
        int refCount;
        const char* name;
        ushort generation;
        int value;     // an archive entry's index
        bool keepName; // the name is the caller's, not a copy
        FileSystemDef* mount;
        int nextFree;
    };

    using MountEntry = Pair<int, FileSystemDef*>;

    // The page count is fixed for the engine; tests may build smaller caches.
    IFileSystem(const char* profileName, bool log, int cachePages = NUM_CACHE_PAGES);
    ~IFileSystem() override;

    // Reads the "filesystem" settings element, as on every settings change.
    void OnInsert(SettingsElement* settings) override;

    // An archive file is read as a pak archive and owned from then on.
    bool AddFileSystem(VFile* archiveFile, const char* path, uint flags, const char* name, int order) override;
    bool Remove(const char*) override { return true; }
    void RemoveAll() override;
    int GetNumFileSystems() override;
    const char* GetFileSystemName(int index) override;
    const char* GetFileSystemPath(int index) override;
    int Load(const char* name, void** data, int* size, bool addTerminator) override;
    void UnloadFile(void* data) override;
    VFile* GlobalOpen(const char* path, uint mode) override;
    VFile* Open(int handle, uint mode) override;
    VFile* Open(const char* name, uint mode) override;
    VFile* CreateContent(const char* name, const wchar* title, int size) override;
    bool SaveContent(ContentType type, const char* name, const wchar* title, const wchar* description,
                     const void* data, int size) override;
    bool LoadContent(ContentType type, const char* name, MemoryBuffer& buffer) override;
    bool GetAbsoluteName(const char* name, char* output, bool mustExist) override;
    bool FileExists(const char* name) override;
    bool GetFileDescription(const char* name, SFileDescription& description) override;
    bool SetFileDescription(const char* name, const SFileDescription& description) override;
    bool GetDirectoryOfFile(const char* name, char* output) override;
    bool GetRelativeName(const char* systemName, char* output) override;
    bool CopyFileA(const char* destination, const char* source) override;
    char* GetFreeFileName(const char* format, char* buffer, int count) override;
    int FreeHandle(int handle) override;
    const char* GetNameFromHandle(int handle) override;
    int GetOrdinalNumberFromHandle(int handle) override;
    // The back end keeps the last error.
    void SetLastError(FileError) override {}
    void SetFileSigns(const char* list) override;

    // The back end's operations; it also reads the pages (PageReader).
    virtual PhysFile* InternalSysOpenFile(FileSystemDef* mount, const char* name, const char* path, uint mode,
                                          bool prefixed, const wchar* title = nullptr, int size = 0) = 0;
    virtual uint SysFileAttributes(const char* systemName) = 0;
    virtual void InitProfile(const char*) {}
    // The sign-in status of a user changed: the folder of the saves mount.
    virtual void OnSignStatus(const char*) {}

    // The settings element's "filesystem" child (created when missing):
    // each "path" child with a "directory" is mounted.
    bool OnChangeSettings(SettingsElement* settings) override;
    // The same over the "path" elements' attribute texts, in document order.
    bool OnChangeSettings(const FileSystemPathSetting* paths, int count);

    bool CheckName(const char* name, uint mode) override;
    VFile* OpenChecked(const char* name, uint mode) override;
    // The rest of a name after its mount prefix neither climbs out of the
    // mount ("..") nor holds control characters: what every write through
    // the mounts asks, whichever form it takes.
    static bool StaysInMount(const char* rest);

    // Handles.
    int AllocHandle(FileSystemDef* mount, const char* name, bool keepName, int value) override;
    int AddRefHandle(int handle) override;
    FileSystemDef* GetHandleMount(int handle);

    const Set<MountEntry>& GetFilesystems() const { return m_Mounts; }
    const Set<FileSign>& GetFileSigns() const { return m_FileSigns; }
    FileSystemDef* FindMount(const char* name);

    PageCache& GetPageCache() override { return m_Cache; }
    int GetCachePageCount() const { return m_Cache.GetPageCount(); }
    CriticalSection* GetOpenLock() { return &m_OpenLock; }

    // Writes one line to "filesystem.log" when logging is on.
    void LogFile(const char* format, ...);
    bool IsLogging() const { return m_bLog; }

protected:
    // Splits a name: the mount it names (null for a relative or absolute
    // name) and the rest. False for an unknown mount.
    bool ResolvePrefix(const char* name, FileSystemDef*& mount, const char*& rest);
    // mount path + '/' + name, as a system name.
    static void BuildSystemPath(char* destination, const FileSystemDef* mount, const char* name);
    VFile* OpenInMounts(FileSystemDef* only, const char* name, uint mode, bool prefixed);
    VFile* OpenInMount(FileSystemDef* mount, const char* name, uint mode, bool prefixed);

    // Visits the one mount, or else every mount in search order, until visit
    // answers true; answers that mount, or null. Under the open lock.
    template <class Visit> FileSystemDef* ForMounts(FileSystemDef* only, Visit&& visit)
    {
        if (only)
            return visit(only) ? only : nullptr;
        for (uint i = 0; i < m_Mounts.Count(); ++i)
            if (visit(m_Mounts[i].value))
                return m_Mounts[i].value;
        return nullptr;
    }

    PageCache m_Cache;
    CriticalSection m_OpenLock;
    Set<MountEntry> m_Mounts;
    // Mounts whose order was taken: reachable through their names only.
    Array<FileSystemDef*> m_Orphans;
    Set<FileSign> m_FileSigns;
    HashMap<CStr, FileSystemDef*, HashTraitsI> m_Names;
    bool m_bLog;
    // "filesystem.log", opened on the first line written.
    plat::FileHandle m_hLogFile = plat::INVALID_FILE_HANDLE;
    int64 m_iLogLength = 0;

    FileHandleRef* m_pHandles = nullptr;
    int m_iHandleCount = 0;
    int m_iFreeHandle = -1;

private:
    void GrowHandles();
};

} // namespace qlr
