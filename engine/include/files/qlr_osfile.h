// The file system over the operating system's files: opening, page reads
// into the cache, writes, attributes and times, directory searches, the
// profile and saves folders, and the per-thread last error.
#pragma once
#include "files/qlr_pagecache.h"
#include "plat_file.h"
#include "plat_sync.h"

namespace qlr {

struct OverlappedRequestPosix;

class QLR_API IFileSystemPosix : public IFileSystem {
public:
    IFileSystemPosix(const char* profileName, bool log, int cachePages = NUM_CACHE_PAGES);
    ~IFileSystemPosix() override;

    bool Add(const char* path, uint flags, const char* name, int order) override;
    VFindFile* FindFile(const char* pattern, SFileDescription& description, uint flags) override;
    bool Delete(const char* name) override;
    bool MakeDirectory(const char* name) override;
    // Answers the calling thread's last error and clears it.
    int GetLastError() override;
    void SetLastError(FileError error) override;

    PhysFile* InternalSysOpenFile(FileSystemDef* mount, const char* name, const char* path, uint mode,
                                  bool prefixed, const wchar* title = nullptr, int size = 0) override;
    CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) override;
    int WaitForData(PhysFile* file, CachePage* page) override;
    uint SysFileAttributes(const char* systemName) override;
    void InitProfile(const char* profileName) override;
    void OnSignStatus(const char* userName) override;
    // The game's sign-in status event (20030) points "saves" at the user's
    // folder inside the profile.
    void OnEvent(const Event& event) override;

    // Returns a file's requests and pages to the free lists.
    void FreeCaches(PhysFile* file);
    OverlappedRequest* AllocRequest(CachePage* page, int64 offset, int count);

    const char* GetProgramFolder() const { return m_ProgramFolder; }

    // Attribute words of the system and of the file system.
    static uint ConvertAttributes(uint system);
    static uint ConvertAttributesBack(uint attributes);

    // The user name reduced to one safe folder name: letters, digits,
    // '-', '_', '.' and ' ' kept, others '_', no leading '.', at most 64.
    static void MakeSafeFolderName(char* destination, const char* userName);

private:
    static uint32_t ReaderThread(void* argument);
    void StartReader();
    void StopReader();

    char m_ProgramFolder[MAX_NAME] = {};
    // The reader thread and its queue of page reads.
    CriticalSection m_ReadLock;
    Array<OverlappedRequestPosix*> m_ReadQueue;
    plat::Handle m_hReadSignal = nullptr;
    plat::Handle m_hReader = nullptr;
    bool m_bStopReader = false;
};

class QLR_API PhysFilePosix : public PhysFile {
public:
    PhysFilePosix(IFileSystemPosix* fs, IFileSystem::FileSystemDef* mount, const char* name, uint mode, int handle);
    ~PhysFilePosix() override;

    void Close() override;
    int Write(const void* buffer, int count) override;
    bool GetDescription(SFileDescription& description) override;
    bool SetDescription(const SFileDescription& description) override;

    void SetLength(int length) { m_iLength = length; }
    int GetSystemHandle() const { return m_hFile; }
    // The path on disk the file was found under.
    void SetPath(const char* path) { CopyPath(path); }
    const char* GetPath() const { return m_Path; }

private:
    void CopyPath(const char* path)
    {
        uint n = 0;
        for (; path[n] && n < sizeof m_Path - 1; ++n)
            m_Path[n] = path[n];
        m_Path[n] = 0;
    }

    int m_hFile;
    char m_Path[FileSystem::MAX_NAME] = {};
};

class QLR_API VFindFilePosix : public VFindFile {
public:
    // mountIndex -1: bound to one directory (a named mount or an absolute
    // pattern).
    VFindFilePosix(IFileSystemPosix* fs, const char* pattern, int mountIndex, uint flags);
    ~VFindFilePosix() override;

    // Bound searches: the first match in the directory; false when none.
    bool Start(const char* directory, SFileDescription& description);
    // Searches over the mounts: the folder inside each mount, then the first
    // match from the current mount on.
    void SetRest(const char* rest) { m_Rest = rest; }
    bool StartMounts(SFileDescription& description);
    bool GetNext(SFileDescription& description) override;
    void Close() override { delete this; }
    // The caller's flags, kept with the search.
    uint GetFlags() const { return m_iFlags; }

private:
    bool Open(const char* directory);
    // The next matching entry of the open search other than "." and "..";
    // sawEntry tells whether anything matched at all.
    bool NextInDirectory(SFileDescription& description, bool* sawEntry);

    IFileSystemPosix* m_pFS;
    String m_Pattern; // the name part
    String m_Rest; // the pattern inside each mount
    int m_iMount;
    uint m_iFlags;
    void* m_hFind = nullptr;
    plat::FindData m_First; // the entry FindFirstFile gave, not yet handed out
    bool m_bFresh = false;
};

// What the game program does at start: without file signs (a marker that
// still begins with '$') it mounts "patch00.pak" to "patch31.pak" from the
// program's folder, at orders -1 to -32, up to the first missing one;
// otherwise it hands the marker to SetFileSigns.
QLR_API void SignFiles(FileSystem* fs, const char* marker);
// The command line's mod path, searched before everything else (order -100).
QLR_API bool MountModPath(FileSystem* fs, const char* path);

} // namespace qlr
