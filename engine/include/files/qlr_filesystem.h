// The engine's file system: one name space over an ordered list of mounts
// (directories of the operating system and pak archives), a table of file
// handles and, for files of the operating system, a page cache.
//
// Names: "$" + mount name + ":" + rest reaches one mount; names that start
// with '.', '/' or '\' (or "x:/") address the operating system directly;
// every other name is searched in the mounts by ascending order value.
// Names that come from data, scripts, saves or the network go through
// CheckName / OpenChecked, which refuse the direct forms and "..".
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "core/qlr_module.h"
#include "files/qlr_vfile.h"

namespace qlr {

class MemoryBuffer;
class IArchive;
class PhysFile;
class VFindFile;
class TiXmlElement;
struct CachePage;
struct OverlappedRequest;

// One entry of the set of file signs, ordered byte by byte.
struct FileSign {
    using QlrRelocatable = void;
    String text;
    bool operator<(const FileSign& other) const { return qlr::strcmp(text.cstr(), other.text.cstr()) < 0; }
    bool operator==(const FileSign& other) const { return qlr::strcmp(text.cstr(), other.text.cstr()) == 0; }
};

enum ContentType { CONTENT_DEFAULT = 0 };

// Messages of the file system go to the engine log (LogF). An observer, when
// one is set, sees each of them as well: tests read the messages there
// without an engine.
using FileSystemLogObserver = void (*)(int level, const char* text);
QLR_API void SetFileSystemLogObserver(FileSystemLogObserver observer);
QLR_API void FileSystemLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One "path" element of the "filesystem" settings: directory, name and
// order as their attribute texts (null when absent).
struct FileSystemPathSetting {
    const char* directory;
    const char* name;
    const char* order;
};

// The engine's file system module.
class QLR_API FileSystem : public Module {
    QLR_TYPE_INFO(FileSystem, Module, MODULE_FILESYSTEM)
public:
    static constexpr int MAX_NAME = 256;

    FileSystem() = default;
    ~FileSystem() override = default;

    static void SetProductID(uint id) { m_iProductID = id; }

    virtual bool Add(const char* path, uint flags, const char* name, int order) = 0;
    virtual bool AddFileSystem(VFile* archiveFile, const char* path, uint flags, const char* name, int order) = 0;
    virtual bool Remove(const char* name) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetNumFileSystems() = 0;
    virtual const char* GetFileSystemName(int index) = 0;
    virtual const char* GetFileSystemPath(int index) = 0;
    virtual VFindFile* FindFile(const char* pattern, SFileDescription& description, uint flags) = 0;
    virtual int Load(const char* name, void** data, int* size, bool addTerminator) = 0;
    virtual void UnloadFile(void* data) = 0;
    virtual VFile* GlobalOpen(const char* path, uint mode) = 0;
    virtual VFile* Open(int handle, uint mode) = 0;
    virtual VFile* Open(const char* name, uint mode) = 0;
    virtual VFile* CreateContent(const char* name, const wchar* title, int size) = 0;
    virtual bool SaveContent(ContentType type, const char* name, const wchar* title, const wchar* description,
                             const void* data, int size) = 0;
    virtual bool LoadContent(ContentType type, const char* name, MemoryBuffer& buffer) = 0;
    virtual bool GetAbsoluteName(const char* name, char* output, bool mustExist) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool GetFileDescription(const char* name, SFileDescription& description) = 0;
    virtual bool SetFileDescription(const char* name, const SFileDescription& description) = 0;
    virtual bool GetDirectoryOfFile(const char* name, char* output) = 0;
    virtual bool GetRelativeName(const char* systemName, char* output) = 0;
    virtual bool Delete(const char* name) = 0;
    virtual bool CopyFileA(const char* destination, const char* source) = 0;
    virtual bool MakeDirectory(const char* name) = 0;
    virtual char* GetFreeFileName(const char* format, char* buffer, int count) = 0;
    virtual int FreeHandle(int handle) = 0;
    virtual const char* GetNameFromHandle(int handle) = 0;
    virtual int GetOrdinalNumberFromHandle(int handle) = 0;
    virtual int GetLastError() { return 0; }
    virtual void SetLastError(FileError) {}
    virtual void SetFileSigns(const char* list) = 0;

    // Names from outside the program (data, scripts, saves, network): no
    // names of the operating system, no "..", and writes (modes 2 and 3)
    // only into the "profile" and "saves" mounts.
    virtual bool CheckName(const char* name, uint mode) = 0;
    virtual VFile* OpenChecked(const char* name, uint mode) = 0;

    // Copies the name with every '/' and '\' turned into the system's
    // separator; answers its length.
    static int ConvertToSystemName(char* destination, const char* name);
    // Lower case, '\' turned into '/'.
    static void ConvertToInternalName(char* destination, const char* name);
    // a without trailing separators, '/', b without leading separators
    // (the '/' only when something of a remains).
    static void ConcatenatePath(char* destination, const char* a, const char* b);
    static String ConcatenatePath(const char* a, const char* b);
    // Moves what follows the last separator into destination and cuts the
    // path after that separator; answers the path.
    static char* GetPathPart(char* destination, char* path);
    // Without case; '?' is any one character but '.', '*' any sequence.
    static bool MatchPattern(const char* name, const char* pattern);
    static bool IsAbsoluteFileName(const char* name);

    static uint m_iProductID;
};

// The current file system (null before creation and after destruction).
QLR_API FileSystem* GetFileSystem();
QLR_API bool IsFileSystem();
// Creates the operating system's file system and makes it current.
QLR_API FileSystem* CreateFileSystem(const char* profileName, bool log);

// A search over directory entries; the back end's form does the work.
class QLR_API VFindFile {
public:
    QLR_MEMORY_OPERATORS
    virtual bool GetNext(SFileDescription& description) = 0;
    virtual void Close() = 0;
    virtual ~VFindFile() = default;
};

// Everything of the file system that does not touch the operating system.
class QLR_API IFileSystem : public FileSystem {
public:
    static constexpr int NUM_CACHE_PAGES = 2048;
    static constexpr int CACHE_SIZE = 67108864;
    static constexpr int PAGE_SIZE = CACHE_SIZE / NUM_CACHE_PAGES;
    static constexpr int READ_AHEAD_PAGES = 4;

    enum MountFlags : uint { MOUNT_LOG_INVALID = 1, MOUNT_GAME = 2 };
    enum MountKind { MOUNT_DIRECTORY = 0, MOUNT_ARCHIVE = 1 };

    // One mount. The mount list holds one reference, every handle of one of
    // its files another; the last release closes the archive.
    class QLR_API FileSystemDef : public RefCountObject {
    public:
        QLR_SMALLBLOCK_OPERATORS
        FileSystemDef(IArchive* archive, const char* path, const char* name, uint flags);
        ~FileSystemDef() override;

        IArchive* m_pArchive;
        String m_Path;
        String m_Name;
        int m_iKind;
        uint m_iFlags;
    };

    struct FileHandleRef {
        int refCount;
        const char* name;
        ushort generation;
        int value; // an archive entry's index
        bool keepName; // the name is the caller's, not a copy
        FileSystemDef* mount;
        int nextFree;
    };

    using MountEntry = Pair<int, FileSystemDef*>;

    // The page count is fixed for the engine; tests may build smaller caches.
    IFileSystem(const char* profileName, bool log, int cachePages = NUM_CACHE_PAGES);
    ~IFileSystem() override;

    // Makes this the current file system (also when the engine that holds
    // it becomes current).
    void SetCurrent() override;
    // Reads the "filesystem" settings element, as on every settings change.
    void OnInsert(TiXmlElement* settings) override;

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
    void SetFileSigns(const char* list) override;

    // The back end's operations.
    virtual PhysFile* InternalSysOpenFile(FileSystemDef* mount, const char* name, const char* path, uint mode,
                                          bool prefixed, const wchar* title = nullptr, int size = 0) = 0;
    // A locked page of the file at the page offset, its read started.
    virtual CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) = 0;
    // Waits until the page's data are in; answers a FileError.
    virtual int WaitForData(PhysFile* file, CachePage* page) = 0;
    virtual uint SysFileAttributes(const char* systemName) = 0;
    virtual void InitProfile(const char*) {}
    // The sign-in status of a user changed: the folder of the saves mount.
    virtual void OnSignStatus(const char*) {}

    // The settings element's "filesystem" child (created when missing):
    // each "path" child with a "directory" is mounted.
    bool OnChangeSettings(TiXmlElement* settings) override;
    // The same over the "path" elements' attribute texts, in document order.
    bool OnChangeSettings(const FileSystemPathSetting* paths, int count);

    bool CheckName(const char* name, uint mode) override;
    VFile* OpenChecked(const char* name, uint mode) override;

    // Handles.
    int AllocHandle(FileSystemDef* mount, const char* name, bool keepName, int value);
    int AddRefHandle(int handle);
    FileSystemDef* GetHandleMount(int handle);

    const Set<MountEntry>& GetFilesystems() const { return m_Mounts; }
    const Set<FileSign>& GetFileSigns() const { return m_FileSigns; }
    FileSystemDef* FindMount(const char* name);

    // Page cache (all under the cache lock).
    CachePage* AllocCachePage(PhysFile* file, int pageOffset, int* index);
    void FreeCachePage(CachePage* page);
    void FreeRequest(OverlappedRequest* request);
    CriticalSection* GetCacheLock() { return &m_CacheLock; }
    CriticalSection* GetOpenLock() { return &m_OpenLock; }
    int GetCachePageCount() const { return m_iCachePages; }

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
    void InitCache();
    void FreeCache();

    CriticalSection m_CacheLock;
    CriticalSection m_OpenLock;
    Set<MountEntry> m_Mounts;
    // Mounts whose order was taken: reachable through their names only.
    Array<FileSystemDef*> m_Orphans;
    Set<FileSign> m_FileSigns;
    HashMap<CStr, FileSystemDef*, HashTraitsI> m_Names;
    bool m_bLog;
    void* m_pLogFile = nullptr;

    FileHandleRef* m_pHandles = nullptr;
    int m_iHandleCount = 0;
    int m_iFreeHandle = -1;

    // Page cache: descriptors, free list (first taken, last appended) and
    // in-use list (newest first, oldest last).
    int m_iCachePages;
    CachePage* m_pPages = nullptr;
    int m_iFreeCount = 0;
    CachePage* m_pFreeFirst = nullptr;
    CachePage* m_pFreeLast = nullptr;
    int m_iUsedCount = 0;
    CachePage* m_pNewest = nullptr;
    CachePage* m_pOldest = nullptr;
    Array<OverlappedRequest*> m_FreeRequests;

private:
    void GrowHandles();
    void LinkNewest(CachePage* page);
    void Unlink(CachePage* page);
};

} // namespace qlr
