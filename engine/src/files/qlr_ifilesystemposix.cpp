#include "files/qlr_ifilesystemposix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_signstatusevent.h"
#include "files/qlr_physfileposix.h"
#include "files/qlr_vfindfileposix.h"
#include "plat_file.h"
#include "qlr_cachepage.h"

namespace qlr {

namespace {

// The last error of each thread (one file system per process).
thread_local int t_iLastError = 0;

constexpr int SECTOR = 512;

// The attribute bits of the system and their file-system counterparts.
struct AttributeBit {
    uint system;
    uint ours;
};
constexpr AttributeBit ATTRIBUTE_BITS[] = {
    {plat::FILE_ATTRIBUTE_READONLY, FILEATTR_READONLY},
    {plat::FILE_ATTRIBUTE_HIDDEN, FILEATTR_HIDDEN},
    {plat::FILE_ATTRIBUTE_SYSTEM, FILEATTR_SYSTEM},
    {plat::FILE_ATTRIBUTE_DIRECTORY, FILEATTR_DIRECTORY},
    {plat::FILE_ATTRIBUTE_ARCHIVE, FILEATTR_ARCHIVE},
    {plat::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, FILEATTR_NOT_INDEXED},
    {plat::FILE_ATTRIBUTE_ENCRYPTED, FILEATTR_ENCRYPTED},
};

bool IsDirectory(uint attributes)
{
    return attributes != FILEATTR_INVALID && (attributes & FILEATTR_DIRECTORY);
}

// Creates the folder and any missing folders above it.
bool CreateFolders(const char* path)
{
    char partial[FileSystem::MAX_NAME];
    size_t n = std::strlen(path);
    if (n >= sizeof partial)
        return false;
    std::memcpy(partial, path, n + 1);
    for (size_t i = 1; i <= n; ++i) {
        if (partial[i] != '/' && partial[i] != 0)
            continue;
        char keep = partial[i];
        partial[i] = 0;
        if (!plat::CreateDirectory(partial) && plat::GetLastError() != EEXIST) {
            partial[i] = keep;
            return false;
        }
        partial[i] = keep;
    }
    return IsDirectory(IFileSystemPosix::ConvertAttributes(plat::GetFileAttributes(path)));
}

} // namespace

// IFileSystemPosix -------------------------------------------------------------------

IFileSystemPosix::IFileSystemPosix(const char* profileName, bool log, int cachePages, PageReads reads)
    : IFileSystem(profileName, log, cachePages)
{
    if (reads == PageReads::ReaderThread)
        StartReader();
    InitProfile(profileName);
    t_iLastError = 0;
}

// The mounts go first, while archive files can still reach this back end.
IFileSystemPosix::~IFileSystemPosix()
{
    RemoveAll();
    StopReader();
}

uint IFileSystemPosix::ConvertAttributes(uint system)
{
    if (system == plat::INVALID_FILE_ATTRIBUTES)
        return FILEATTR_INVALID;
    uint result = 0;
    for (const AttributeBit& bit : ATTRIBUTE_BITS)
        if (system & bit.system)
            result |= bit.ours;
    return result;
}

uint IFileSystemPosix::ConvertAttributesBack(uint attributes)
{
    if (attributes == FILEATTR_INVALID)
        return plat::INVALID_FILE_ATTRIBUTES;
    uint result = 0;
    for (const AttributeBit& bit : ATTRIBUTE_BITS)
        if (attributes & bit.ours)
            result |= bit.system;
    return result;
}

bool IFileSystemPosix::IsDeviceError(int systemError)
{
    return systemError == EIO || systemError == ENXIO || systemError == ENODEV;
}

int IFileSystemPosix::GetLastError()
{
    int error = t_iLastError;
    t_iLastError = 0;
    return error;
}

void IFileSystemPosix::SetLastError(FileError error)
{
    t_iLastError = error;
}

uint IFileSystemPosix::SysFileAttributes(const char* systemName)
{
    char resolved[MAX_NAME];
    if (!plat::ResolvePath(systemName, resolved, sizeof resolved, false))
        return FILEATTR_INVALID;
    return ConvertAttributes(plat::GetFileAttributes(resolved));
}

PhysFile* IFileSystemPosix::InternalSysOpenFile(FileSystemDef* mount, const char* name, const char* path, uint mode,
                                                bool, const wchar*, int)
{
    const uint low = mode & 0xFF;
    plat::FileAccess access = low == FILEMODE_CREATE   ? plat::FileAccess::Create
                              : low == FILEMODE_UPDATE ? plat::FileAccess::Update
                                                       : plat::FileAccess::Read;
    if (low != FILEMODE_READ && low != FILEMODE_UPDATE && low != FILEMODE_CREATE)
        return nullptr;

    // An unsized read asks no status; the others take the file's size from
    // the status the open checks anyway.
    const bool unsized = low == FILEMODE_READ && (mode & FILEMODE_DIRECT) && (mode & FILEMODE_UNSIZED);
    uint64_t opened = 0;
    auto openAs = [&](const char* candidate) {
        return unsized ? plat::OpenForReading(candidate) : plat::CreateFile(candidate, access, &opened);
    };
    auto open = [&](const char* candidate, char* resolved) {
        const size_t length = std::strlen(candidate);
        if (length >= MAX_NAME)
            return plat::INVALID_FILE_HANDLE;
        // A name that opens as given is its own resolution: the search by
        // listing is for the names that do not.
        if (low == FILEMODE_READ) {
            plat::FileHandle fd = openAs(candidate);
            if (fd != plat::INVALID_FILE_HANDLE) {
                std::memcpy(resolved, candidate, length + 1);
                return fd;
            }
        }
        plat::ResolvePath(candidate, resolved, MAX_NAME, low == FILEMODE_CREATE);
        // A read-only file takes no writes, whoever runs the program.
        if (low != FILEMODE_READ) {
            uint attributes = ConvertAttributes(plat::GetFileAttributes(resolved));
            if (attributes != FILEATTR_INVALID && (attributes & FILEATTR_READONLY))
                return plat::INVALID_FILE_HANDLE;
        }
        return openAs(resolved);
    };

    if (std::strlen(path) >= MAX_NAME)
        return nullptr;
    char system[MAX_NAME];
    char resolved[MAX_NAME];
    ConvertToSystemName(system, path);
    plat::FileHandle fd = open(system, resolved);
    if (fd == plat::INVALID_FILE_HANDLE && system[0] == '.' && system[1] == '/') {
        char beside[2 * MAX_NAME];
        std::snprintf(beside, sizeof beside, "%s%s", m_ProgramFolder, system + 2);
        fd = open(beside, resolved);
    }
    if (fd == plat::INVALID_FILE_HANDLE)
        return nullptr;

    int64 length = 0;
    if (low != FILEMODE_CREATE && !unsized) {
        // Files are addressed with 32-bit offsets.
        if (opened > INT_MAX) {
            plat::CloseFile(fd);
            return nullptr;
        }
        length = static_cast<int64>(opened);
    }
    auto* file = new PhysFilePosix(this, mount, name, mode, fd);
    if (!file) {
        plat::CloseFile(fd);
        return nullptr;
    }
    file->SetPath(resolved);
    if (low != FILEMODE_CREATE && !unsized) {
        file->SetLength(static_cast<int>(length));
        // Room for every page of the file the cache can hold: pages are
        // entered under the cache lock, in the middle of a read, where a
        // refused entry would cut the read short. A direct file takes no
        // pages.
        if (!(mode & FILEMODE_DIRECT)) {
            const int64 pages = (length + PageCache::PAGE_SIZE - 1) / PageCache::PAGE_SIZE;
            const int64 most = m_Cache.GetPageCount();
            if (!file->ReservePages(static_cast<uint>(pages < most ? pages : most))) {
                file->Close();
                return nullptr;
            }
        }
    }
    if (low == FILEMODE_READ && !(mode & (FILEMODE_NOPREREAD | FILEMODE_DIRECT))) {
        ScopedLock lock(m_Cache.GetLock());
        const int size = PageCache::PAGE_SIZE;
        int index;
        CachePage* page = RequestPage(file, length < size ? static_cast<int>(length) : size, 0, &index);
        if (page)
            page->lock.store(0);
    }
    if (m_bLog)
        LogFile(" %c %s\n", low == FILEMODE_CREATE ? 'W' : 'R', path);
    return file;
}

// Page reads run on the file system's reader thread: the caller queues a
// request and goes on, and waits on the request's event only when it needs
// the page. The reader touches nothing but the page's data and the request.
struct OverlappedRequestPosix : OverlappedRequest {
    OverlappedRequestPosix() : event(plat::CreateEvent(true, false)) {}
    ~OverlappedRequestPosix() override { plat::CloseHandle(event); }

    plat::Handle event; // set when the read is done
    int fd = plat::INVALID_FILE_HANDLE;
    int64 transferred = 0;
    int error = 0;
};

uint32_t IFileSystemPosix::ReaderThread(void* argument)
{
    auto* fs = static_cast<IFileSystemPosix*>(argument);
    for (;;) {
        plat::WaitForSingleObject(fs->m_hReadSignal, plat::INFINITE);
        OverlappedRequestPosix* request = nullptr;
        {
            ScopedLock lock(&fs->m_ReadLock);
            if (fs->m_bStopReader && fs->m_ReadQueue.Count() == 0)
                return 0;
            if (fs->m_ReadQueue.Count() > 0)
                request = fs->m_ReadQueue.RemoveAt(0);
        }
        if (!request)
            continue;
        fs->Complete(request);
    }
}

void IFileSystemPosix::Complete(OverlappedRequestPosix* request)
{
    int64 n = plat::ReadFileAt(request->fd, request->page->data, static_cast<size_t>(request->count),
                               static_cast<uint64>(request->offset));
    request->error = n < 0 ? plat::GetLastError() : 0;
    request->transferred = n < 0 ? 0 : n;
    plat::SetEvent(request->event);
}

bool IFileSystemPosix::Unqueue(OverlappedRequestPosix* request)
{
    ScopedLock lock(&m_ReadLock);
    for (uint i = 0; i < m_ReadQueue.Count(); ++i)
        if (m_ReadQueue[i] == request) {
            m_ReadQueue.RemoveAt(i);
            return true;
        }
    return false;
}

void IFileSystemPosix::StartReader()
{
    m_hReadSignal = plat::CreateSemaphore(0, 0x7FFFFFFF);
    if (m_hReadSignal)
        m_hReader = plat::CreateThread(0, ReaderThread, this, false, nullptr);
    if (m_hReader)
        plat::SetThreadName(m_hReader, "FileReader");
}

void IFileSystemPosix::StopReader()
{
    if (m_hReader) {
        {
            ScopedLock lock(&m_ReadLock);
            m_bStopReader = true;
        }
        plat::ReleaseSemaphore(m_hReadSignal, 1, nullptr);
        plat::WaitForSingleObject(m_hReader, plat::INFINITE);
        plat::CloseHandle(m_hReader);
        m_hReader = nullptr;
    }
    if (m_hReadSignal)
        plat::CloseHandle(m_hReadSignal);
    m_hReadSignal = nullptr;
}

OverlappedRequest* IFileSystemPosix::AllocRequest(CachePage* page, int64 offset, int count)
{
    ScopedLock lock(m_Cache.GetLock());
    auto* request = static_cast<OverlappedRequestPosix*>(m_Cache.TakeRequest());
    if (request) {
        plat::ResetEvent(request->event);
    } else {
        request = new OverlappedRequestPosix;
        if (request && !request->event) {
            delete request;
            request = nullptr;
        }
    }
    if (request) {
        request->page = page;
        request->offset = offset;
        request->count = count;
        request->transferred = 0;
        request->error = 0;
    }
    return request;
}

CachePage* IFileSystemPosix::RequestPage(PhysFile* file, int count, int pageOffset, int* index)
{
    ScopedLock lock(m_Cache.GetLock());
    CachePage* page = m_Cache.AllocPage(file, pageOffset, index);
    if (!page)
        return nullptr;
    // Whole sectors, as unbuffered reads of the system want them.
    int rounded = (count + SECTOR - 1) & ~(SECTOR - 1);
    auto* posix = static_cast<PhysFilePosix*>(file);
    if (rounded == 0)
        return page; // nothing to read: complete at once
    auto* request = static_cast<OverlappedRequestPosix*>(AllocRequest(page, pageOffset, rounded));
    bool queued = false;
    if (request && m_hReader) {
        request->fd = posix->GetSystemHandle();
        ScopedLock queue(&m_ReadLock);
        queued = m_ReadQueue.Insert(request) >= 0;
    }
    if (queued) {
        page->request = request;
        file->AddRequest(request);
        plat::ReleaseSemaphore(m_hReadSignal, 1, nullptr);
        return page;
    }
    // No reader to hand it to: read here.
    int64 n = plat::ReadFileAt(posix->GetSystemHandle(), page->data, static_cast<size_t>(rounded),
                               static_cast<uint64>(pageOffset));
    if (n < 0) {
        int error = plat::GetLastError();
        LogSeamF(4, "IFileSystemWin32::RequestPage->ReadFile failed with >GetLastError %d", error);
        page->error = IsDeviceError(error) ? FILEERROR_DEVICE : 0;
    }
    page->bytes = n < 0 ? 0 : static_cast<int>(n);
    if (request)
        m_Cache.FreeRequest(request);
    return page;
}

int IFileSystemPosix::WaitForData(PhysFile* file, CachePage* page)
{
    OverlappedRequestPosix* request;
    {
        ScopedLock lock(m_Cache.GetLock());
        request = static_cast<OverlappedRequestPosix*>(page->request);
    }
    if (request) {
        // A read the reader has not begun yet is done here, at once, rather
        // than waited for: the handing over costs more than small reads.
        if (Unqueue(request))
            Complete(request);
        else
            plat::WaitForSingleObject(request->event, plat::INFINITE);
        ScopedLock lock(m_Cache.GetLock());
        if (page->request == request) {
            if (request->error) {
                LogSeamF(4, "IFileSystemWin32::WaitForData->GetOverlappedResult failed with GetLastError %d",
                         request->error);
                page->error = IsDeviceError(request->error) ? FILEERROR_DEVICE : 0;
            }
            page->bytes = static_cast<int>(request->transferred);
            page->request = nullptr;
            if (file)
                file->RemoveRequest(request);
            m_Cache.FreeRequest(request);
        }
    }
    ScopedLock lock(m_Cache.GetLock());
    int error = page->error;
    // A failed page is read again by the next reader rather than kept.
    if (error && file && page->file == file) {
        file->RemoveCache(page);
        page->file = nullptr;
    }
    return error;
}

void IFileSystemPosix::FreeCaches(PhysFile* file)
{
    ScopedLock lock(m_Cache.GetLock());
    const Set<PhysFile::PageEntry>& pages = file->GetPages();
    while (pages.Count() > 0) {
        CachePage* page = pages[pages.Count() - 1].value;
        // A read still running fills the page: let it finish first.
        if (page->request)
            WaitForData(file, page);
        file->RemoveCache(page);
        m_Cache.FreePage(page);
    }
}

bool IFileSystemPosix::Add(const char* path, uint flags, const char* name, int order)
{
    if (!path || !*path || std::strlen(path) >= MAX_NAME)
        return false;
    char system[MAX_NAME];
    std::snprintf(system, sizeof system, "%s", path);
    int n = ConvertToSystemName(system, system);
    while (n > 1 && system[n - 1] == '/')
        system[--n] = 0;
    char full[2 * MAX_NAME];
    char cwd[MAX_NAME] = {};
    plat::GetCurrentDirectory(cwd, sizeof cwd);
    if (std::strcmp(system, ".") == 0)
        std::snprintf(full, sizeof full, "%s", cwd);
    else if (!IsAbsoluteFileName(system))
        std::snprintf(full, sizeof full, "%s/%s", cwd, system);
    else
        std::snprintf(full, sizeof full, "%s", system);
    if (std::strlen(full) >= MAX_NAME)
        return false;
    char resolved[MAX_NAME];
    plat::ResolvePath(full, resolved, sizeof resolved, false);

    {
        ScopedLock lock(&m_OpenLock);
        // Mounted already.
        if (ForMounts(nullptr,
                      [&](FileSystemDef* mount) { return qlr_strcmpi(mount->m_Path.cstr(), resolved) == 0; }))
            return true;
    }
    uint attributes = ConvertAttributes(plat::GetFileAttributes(resolved));
    if (attributes == FILEATTR_INVALID) {
        if (flags & MOUNT_LOG_INVALID)
            LogSeamF(4, "FileSystem: Path '%s' is not valid", resolved);
        return false;
    }
    if (attributes & FILEATTR_DIRECTORY)
        return AddFileSystem(nullptr, resolved, flags, name, order);
    VFile* file = GlobalOpen(resolved, FILEMODE_READ);
    if (!file)
        return false;
    return AddFileSystem(file, resolved, flags, name, order);
}

bool IFileSystemPosix::Delete(const char* name)
{
    if (!name)
        return false;
    ScopedLock lock(&m_OpenLock);
    char path[MAX_NAME];
    if (IsAbsoluteFileName(name)) {
        if (std::strlen(name) >= MAX_NAME)
            return false;
        std::snprintf(path, sizeof path, "%s", name);
        ConvertToSystemName(path, path);
    } else {
        FileSystemDef* only;
        const char* rest;
        if (!ResolvePrefix(name, only, rest) || !StaysInMount(rest))
            return false;
        bool found = ForMounts(only, [&](FileSystemDef* mount) {
            if (mount->m_iKind != MOUNT_DIRECTORY)
                return false;
            BuildSystemPath(path, mount, rest);
            return SysFileAttributes(path) != FILEATTR_INVALID;
        });
        if (!found)
            return false;
    }
    char resolved[MAX_NAME];
    if (!plat::ResolvePath(path, resolved, sizeof resolved, false))
        return false;
    uint attributes = ConvertAttributes(plat::GetFileAttributes(resolved));
    if (attributes == FILEATTR_INVALID || (attributes & FILEATTR_READONLY))
        return false;
    return (attributes & FILEATTR_DIRECTORY) ? plat::RemoveDirectory(resolved) : plat::DeleteFile(resolved);
}

bool IFileSystemPosix::Rename(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    ScopedLock lock(&m_OpenLock);
    char source[MAX_NAME];
    char dest[MAX_NAME];
    if (IsAbsoluteFileName(from) || IsAbsoluteFileName(to)) {
        if (!IsAbsoluteFileName(from) || !IsAbsoluteFileName(to) || std::strlen(from) >= MAX_NAME ||
            std::strlen(to) >= MAX_NAME)
            return false;
        ConvertToSystemName(source, from);
        ConvertToSystemName(dest, to);
    } else {
        FileSystemDef* only;
        const char* rest;
        FileSystemDef* onlyTo;
        const char* restTo;
        if (!ResolvePrefix(from, only, rest) || !StaysInMount(rest) || !ResolvePrefix(to, onlyTo, restTo) ||
            !StaysInMount(restTo) || (onlyTo && onlyTo != only))
            return false;
        FileSystemDef* holder = ForMounts(only, [&](FileSystemDef* mount) {
            if (mount->m_iKind != MOUNT_DIRECTORY)
                return false;
            BuildSystemPath(source, mount, rest);
            return SysFileAttributes(source) != FILEATTR_INVALID;
        });
        if (!holder)
            return false;
        BuildSystemPath(dest, holder, restTo);
    }
    char resolvedSource[MAX_NAME];
    char resolvedDest[MAX_NAME];
    if (!plat::ResolvePath(source, resolvedSource, sizeof resolvedSource, false) ||
        !plat::ResolvePath(dest, resolvedDest, sizeof resolvedDest, true))
        return false;
    uint attributes = ConvertAttributes(plat::GetFileAttributes(resolvedSource));
    if (attributes == FILEATTR_INVALID || (attributes & (FILEATTR_READONLY | FILEATTR_DIRECTORY)))
        return false;
    return plat::MoveFile(resolvedSource, resolvedDest);
}

bool IFileSystemPosix::MakeDirectory(const char* name)
{
    if (!name)
        return false;
    char path[MAX_NAME];
    char resolved[MAX_NAME];
    auto make = [&]() {
        plat::ResolvePath(path, resolved, sizeof resolved, true);
        if (IsDirectory(ConvertAttributes(plat::GetFileAttributes(resolved))))
            return true;
        return plat::CreateDirectory(resolved) || plat::GetLastError() == EEXIST;
    };
    if (IsAbsoluteFileName(name)) {
        if (std::strlen(name) >= MAX_NAME)
            return false;
        std::snprintf(path, sizeof path, "%s", name);
        ConvertToSystemName(path, path);
        return make();
    }
    ScopedLock lock(&m_OpenLock);
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(name, only, rest) || !StaysInMount(rest))
        return false;
    bool made = false;
    // A last error of 3 ends the search.
    ForMounts(only, [&](FileSystemDef* mount) {
        if (mount->m_iKind != MOUNT_DIRECTORY)
            return false;
        BuildSystemPath(path, mount, rest);
        made = make();
        return made || GetLastError() == 3;
    });
    return made;
}

void IFileSystemPosix::InitProfile(const char* profileName)
{
    if (!plat::GetModuleFolder(m_ProgramFolder, sizeof m_ProgramFolder))
        m_ProgramFolder[0] = 0;
    if (!profileName || !*profileName)
        return;
    char path[MAX_NAME];
    char system[MAX_NAME];
    std::snprintf(system, sizeof system, "%s", profileName);
    ConvertToSystemName(system, system);
    if (IsAbsoluteFileName(system)) {
        std::snprintf(path, sizeof path, "%s", system);
    } else {
        char documents[MAX_NAME];
        if (!plat::GetDocumentsFolder(documents, sizeof documents))
            std::snprintf(documents, sizeof documents, "%s", m_ProgramFolder);
        ConcatenatePath(path, documents, system);
    }
    if (SysFileAttributes(path) == FILEATTR_INVALID)
        CreateFolders(path);
    Add(path, MOUNT_LOG_INVALID, "profile", 1000);
}

void IFileSystemPosix::MakeSafeFolderName(char* destination, const char* userName)
{
    constexpr int MAX_FOLDER = 64;
    int n = 0;
    for (const char* p = userName ? userName : ""; *p && n < MAX_FOLDER; ++p) {
        char c = *p;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == ' ' || (c == '.' && n > 0);
        destination[n++] = keep ? c : '_';
    }
    // No trailing dots or blanks, and never an empty name.
    while (n > 0 && (destination[n - 1] == '.' || destination[n - 1] == ' '))
        --n;
    if (n == 0)
        destination[n++] = '_';
    destination[n] = 0;
}

void IFileSystemPosix::OnSignStatus(const char* userName)
{
    ScopedLock lock(&m_OpenLock);
    FileSystemDef* profile = FindMount("profile");
    if (!profile)
        return;
    char folder[MAX_NAME];
    char safe[80];
    MakeSafeFolderName(safe, userName);
    ConcatenatePath(folder, profile->m_Path.cstr(), safe);
    if (SysFileAttributes(folder) == FILEATTR_INVALID)
        plat::CreateDirectory(folder);
    if (FileSystemDef* saves = FindMount("saves"))
        saves->m_Path = folder;
    else
        Add(folder, MOUNT_LOG_INVALID, "saves", 1001);
}

void IFileSystemPosix::OnEvent(const Event& event)
{
    if (event.GetTypeID() == TYPEID_SIGNSTATUSEVENT)
        OnSignStatus(static_cast<const SignStatusEventBase&>(event).m_pText);
}

// Searches -------------------------------------------------------------------------------

VFindFile* IFileSystemPosix::FindFile(const char* pattern, SFileDescription& description, uint flags)
{
    if (!pattern)
        return nullptr;
    char path[MAX_NAME];
    char leaf[MAX_NAME];
    if (std::strlen(pattern) >= MAX_NAME)
        return nullptr;
    if (IsAbsoluteFileName(pattern)) {
        std::snprintf(path, sizeof path, "%s", pattern);
        ConvertToSystemName(path, path);
        GetPathPart(leaf, path);
        auto* find = new VFindFilePosix(this, leaf, -1, flags);
        if (find && find->Start(path[0] ? path : ".", description))
            return find;
        delete find;
        return nullptr;
    }
    ScopedLock lock(&m_OpenLock);
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(pattern, only, rest))
        return nullptr;
    std::snprintf(path, sizeof path, "%s", rest);
    ConvertToSystemName(path, path);
    GetPathPart(leaf, path);
    if (only) {
        if (only->m_iKind != MOUNT_DIRECTORY)
            return nullptr;
        char directory[MAX_NAME];
        BuildSystemPath(directory, only, path);
        auto* find = new VFindFilePosix(this, leaf, -1, flags);
        if (find && find->Start(directory, description))
            return find;
        delete find;
        return nullptr;
    }
    auto* find = new VFindFilePosix(this, leaf, 0, flags);
    if (!find)
        return nullptr;
    find->SetRest(path);
    if (find->StartMounts(description))
        return find;
    delete find;
    return nullptr;
}

} // namespace qlr
