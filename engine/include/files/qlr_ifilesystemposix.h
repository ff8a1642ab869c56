// The file system over the operating system's files: opening, page reads
// into the cache on a reader thread, attributes, deletion and folders,
// directory searches, the profile and saves folders, and the per-thread last
// error. Its files are PhysFilePosix, its searches VFindFilePosix.
#pragma once
#include "files/qlr_ifilesystem.h"
#include "plat_file.h"
#include "plat_sync.h"

namespace qlr {

struct OverlappedRequestPosix;

class QLR_API IFileSystemPosix : public IFileSystem {
public:
    // Where page reads run: queued to the file system's reader thread, or
    // done at once on the thread that asks for the page (no reader thread;
    // a run that must take the same steps each time, such as a fuzz replay,
    // where which thread gets a queued read first would vary).
    enum class PageReads { ReaderThread, Caller };

    IFileSystemPosix(const char* profileName, bool log, int cachePages = NUM_CACHE_PAGES,
                     PageReads reads = PageReads::ReaderThread);
    ~IFileSystemPosix() override;

    bool Add(const char* path, uint flags, const char* name, int order) override;
    VFindFile* FindFile(const char* pattern, SFileDescription& description, uint flags) override;
    bool Delete(const char* name) override;
    bool Rename(const char* from, const char* to) override;
    bool MakeDirectory(const char* name) override;
    // Answers the calling thread's last error and clears it.
    int GetLastError() override;
    void SetLastError(FileError error) override;

    PhysFile* InternalSysOpenFile(FileSystemDef* mount, const char* name, const char* path, uint mode, bool prefixed,
                                  const wchar* title = nullptr, int size = 0) override;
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
    // A system error that means the device or volume failed (FILEERROR_DEVICE).
    static bool IsDeviceError(int systemError);

    // The user name reduced to one safe folder name: letters, digits,
    // '-', '_', '.' and ' ' kept, others '_', no leading '.', at most 64.
    static void MakeSafeFolderName(char* destination, const char* userName);

private:
    static uint32_t ReaderThread(void* argument);
    void StartReader();
    void StopReader();
    // Reads a request's page and signals its event.
    static void Complete(OverlappedRequestPosix* request);
    // Takes a request out of the reader's queue; false when the reader has
    // it already.
    bool Unqueue(OverlappedRequestPosix* request);

    char m_ProgramFolder[MAX_NAME] = {};
    // The reader thread and its queue of page reads.
    CriticalSection m_ReadLock;
    Array<OverlappedRequestPosix*> m_ReadQueue;
    plat::Handle m_hReadSignal = nullptr;
    plat::Handle m_hReader = nullptr;
    bool m_bStopReader = false;
};

} // namespace qlr
