#include "files/qlr_osfile.h"

#include "shell/qlr_engine.h"
#include "core/qlr_serialize.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "plat_file.h"

namespace qlr {

namespace {

// The last error of each thread (one file system per process).
thread_local int t_iLastError = 0;

constexpr int SECTOR = 512;

bool IsDeviceError(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

void ToDateTime(const plat::FileTime& time, SDateTime& out, bool local)
{
    time_t seconds = static_cast<time_t>(time.seconds);
    struct tm parts;
    if (!(local ? localtime_r(&seconds, &parts) : gmtime_r(&seconds, &parts))) {
        out.Zero();
        return;
    }
    out.year = static_cast<ushort>(parts.tm_year + 1900);
    out.month = static_cast<ushort>(parts.tm_mon + 1);
    out.dayOfWeek = static_cast<ushort>(parts.tm_wday);
    out.day = static_cast<ushort>(parts.tm_mday);
    out.hour = static_cast<ushort>(parts.tm_hour);
    out.minute = static_cast<ushort>(parts.tm_min);
    out.second = static_cast<ushort>(parts.tm_sec);
    out.millisecond = static_cast<ushort>(time.nanoseconds / 1000000);
}

void NowToDateTime(SDateTime& out, bool local)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    ToDateTime(plat::FileTime{now.tv_sec, static_cast<uint32_t>(now.tv_nsec)}, out, local);
}

bool IsDirectory(uint attributes) { return attributes != FILEATTR_INVALID && (attributes & FILEATTR_DIRECTORY); }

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

void SDateTime::SetCurrent() { NowToDateTime(*this, true); }
void SDateTime::SetCurrentUTC() { NowToDateTime(*this, false); }

bool SDateTime::operator==(const SDateTime& o) const
{
    return year == o.year && month == o.month && dayOfWeek == o.dayOfWeek && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second && millisecond == o.millisecond;
}

bool SDateTime::operator<(const SDateTime& o) const
{
    const ushort a[] = {year, month, day, hour, minute, second, millisecond};
    const ushort b[] = {o.year, o.month, o.day, o.hour, o.minute, o.second, o.millisecond};
    for (int i = 0; i < 7; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

void SDateTime::Serialize(SerializeOutputAdapter& out) const
{
    for (ushort value : {year, month, dayOfWeek, day, hour, minute, second, millisecond})
        out.WriteUInt16(value);
}

void SDateTime::Serialize(SerializeInputAdapter& in)
{
    for (ushort* field : {&year, &month, &dayOfWeek, &day, &hour, &minute, &second, &millisecond})
        *field = in.ReadUInt16();
}

// IFileSystemPosix -------------------------------------------------------------------

IFileSystemPosix::IFileSystemPosix(const char* profileName, bool log, int cachePages)
    : IFileSystem(profileName, log, cachePages)
{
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
    if (system & plat::FILE_ATTRIBUTE_READONLY)
        result |= FILEATTR_READONLY;
    if (system & plat::FILE_ATTRIBUTE_HIDDEN)
        result |= FILEATTR_HIDDEN;
    if (system & plat::FILE_ATTRIBUTE_SYSTEM)
        result |= FILEATTR_SYSTEM;
    if (system & plat::FILE_ATTRIBUTE_DIRECTORY)
        result |= FILEATTR_DIRECTORY;
    if (system & plat::FILE_ATTRIBUTE_ARCHIVE)
        result |= FILEATTR_ARCHIVE;
    if (system & plat::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
        result |= FILEATTR_NOT_INDEXED;
    if (system & plat::FILE_ATTRIBUTE_ENCRYPTED)
        result |= FILEATTR_ENCRYPTED;
    return result;
}

uint IFileSystemPosix::ConvertAttributesBack(uint attributes)
{
    if (attributes == FILEATTR_INVALID)
        return plat::INVALID_FILE_ATTRIBUTES;
    uint result = 0;
    if (attributes & FILEATTR_READONLY)
        result |= plat::FILE_ATTRIBUTE_READONLY;
    if (attributes & FILEATTR_HIDDEN)
        result |= plat::FILE_ATTRIBUTE_HIDDEN;
    if (attributes & FILEATTR_SYSTEM)
        result |= plat::FILE_ATTRIBUTE_SYSTEM;
    if (attributes & FILEATTR_DIRECTORY)
        result |= plat::FILE_ATTRIBUTE_DIRECTORY;
    if (attributes & FILEATTR_ARCHIVE)
        result |= plat::FILE_ATTRIBUTE_ARCHIVE;
    if (attributes & FILEATTR_NOT_INDEXED)
        result |= plat::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes & FILEATTR_ENCRYPTED)
        result |= plat::FILE_ATTRIBUTE_ENCRYPTED;
    return result;
}

int IFileSystemPosix::GetLastError()
{
    int error = t_iLastError;
    t_iLastError = 0;
    return error;
}

void IFileSystemPosix::SetLastError(FileError error) { t_iLastError = error; }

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

    auto open = [&](const char* candidate, char* resolved) {
        if (std::strlen(candidate) >= MAX_NAME)
            return plat::INVALID_FILE_HANDLE;
        plat::ResolvePath(candidate, resolved, MAX_NAME, low == FILEMODE_CREATE);
        // A read-only file takes no writes, whoever runs the program.
        if (low != FILEMODE_READ) {
            uint attributes = ConvertAttributes(plat::GetFileAttributes(resolved));
            if (attributes != FILEATTR_INVALID && (attributes & FILEATTR_READONLY))
                return plat::INVALID_FILE_HANDLE;
        }
        return plat::CreateFile(resolved, access);
    };

    if (std::strlen(path) >= MAX_NAME)
        return nullptr;
    char system[MAX_NAME];
    char resolved[MAX_NAME];
    std::snprintf(system, sizeof system, "%s", path);
    ConvertToSystemName(system, system);
    plat::FileHandle fd = open(system, resolved);
    if (fd == plat::INVALID_FILE_HANDLE && system[0] == '.' && system[1] == '/') {
        char beside[2 * MAX_NAME];
        std::snprintf(beside, sizeof beside, "%s%s", m_ProgramFolder, system + 2);
        fd = open(beside, resolved);
    }
    if (fd == plat::INVALID_FILE_HANDLE)
        return nullptr;

    int64 length = 0;
    if (low != FILEMODE_CREATE) {
        plat::FileInformation info;
        // Files are addressed with 32-bit offsets.
        if (!plat::GetFileInformationByHandle(fd, &info) || info.size > INT_MAX) {
            plat::CloseFile(fd);
            return nullptr;
        }
        length = static_cast<int64>(info.size);
    }
    auto* file = new PhysFilePosix(this, mount, name, mode, fd);
    if (!file) {
        plat::CloseFile(fd);
        return nullptr;
    }
    file->SetPath(resolved);
    if (low != FILEMODE_CREATE)
        file->SetLength(static_cast<int>(length));
    if (low == FILEMODE_READ && !(mode & FILEMODE_NOPREREAD)) {
        ScopedLock lock(&m_CacheLock);
        int index;
        CachePage* page = RequestPage(file, length < PAGE_SIZE ? static_cast<int>(length) : PAGE_SIZE, 0, &index);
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
        int64 n = plat::ReadFileAt(request->fd, request->page->data, static_cast<size_t>(request->count),
                                   static_cast<uint64>(request->offset));
        request->error = n < 0 ? plat::GetLastError() : 0;
        request->transferred = n < 0 ? 0 : n;
        plat::SetEvent(request->event);
    }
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
    ScopedLock lock(&m_CacheLock);
    OverlappedRequestPosix* request = nullptr;
    if (m_FreeRequests.Count() > 0) {
        request = static_cast<OverlappedRequestPosix*>(m_FreeRequests.RemoveAt(m_FreeRequests.Count() - 1));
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
    ScopedLock lock(&m_CacheLock);
    CachePage* page = AllocCachePage(file, pageOffset, index);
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
        FileSystemLog(4, "IFileSystemWin32::RequestPage->ReadFile failed with >GetLastError %d", error);
        page->error = IsDeviceError(error) ? FILEERROR_DEVICE : 0;
    }
    page->bytes = n < 0 ? 0 : static_cast<int>(n);
    if (request)
        FreeRequest(request);
    return page;
}

int IFileSystemPosix::WaitForData(PhysFile* file, CachePage* page)
{
    OverlappedRequestPosix* request;
    {
        ScopedLock lock(&m_CacheLock);
        request = static_cast<OverlappedRequestPosix*>(page->request);
    }
    if (request) {
        plat::WaitForSingleObject(request->event, plat::INFINITE);
        ScopedLock lock(&m_CacheLock);
        if (page->request == request) {
            if (request->error) {
                FileSystemLog(4, "IFileSystemWin32::WaitForData->GetOverlappedResult failed with GetLastError %d",
                              request->error);
                page->error = IsDeviceError(request->error) ? FILEERROR_DEVICE : 0;
            }
            page->bytes = static_cast<int>(request->transferred);
            page->request = nullptr;
            if (file)
                file->RemoveRequest(request);
            FreeRequest(request);
        }
    }
    ScopedLock lock(&m_CacheLock);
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
    ScopedLock lock(&m_CacheLock);
    const Set<PhysFile::PageEntry>& pages = file->GetPages();
    while (pages.Count() > 0) {
        CachePage* page = pages[pages.Count() - 1].value;
        // A read still running fills the page: let it finish first.
        if (page->request)
            WaitForData(file, page);
        file->RemoveCache(page);
        FreeCachePage(page);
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
        for (uint i = 0; i < m_Mounts.Count(); ++i)
            if (qlr_strcmpi(m_Mounts[i].value->m_Path.cstr(), resolved) == 0)
                return true;
    }
    uint attributes = ConvertAttributes(plat::GetFileAttributes(resolved));
    if (attributes == FILEATTR_INVALID) {
        if (flags & MOUNT_LOG_INVALID)
            FileSystemLog(4, "FileSystem: Path '%s' is not valid", resolved);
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
        if (!ResolvePrefix(name, only, rest))
            return false;
        bool found = false;
        for (uint i = 0; !found && (only ? i == 0 : i < m_Mounts.Count()); ++i) {
            FileSystemDef* mount = only ? only : m_Mounts[i].value;
            if (mount->m_iKind != MOUNT_DIRECTORY)
                continue;
            BuildSystemPath(path, mount, rest);
            found = SysFileAttributes(path) != FILEATTR_INVALID;
        }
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
    if (!ResolvePrefix(name, only, rest))
        return false;
    for (uint i = 0; only ? i == 0 : i < m_Mounts.Count(); ++i) {
        FileSystemDef* mount = only ? only : m_Mounts[i].value;
        if (mount->m_iKind != MOUNT_DIRECTORY)
            continue;
        BuildSystemPath(path, mount, rest);
        if (make())
            return true;
        if (GetLastError() == 3)
            break;
    }
    return false;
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
    if (event.GetTypeID() == SIGNSTATUSEVENT_ID)
        OnSignStatus(static_cast<const SignStatusEventBase&>(event).m_pText);
}

// Game start-up ------------------------------------------------------------------------

void SignFiles(FileSystem* fs, const char* marker)
{
    if (!fs)
        return;
    if (marker && marker[0] != '$') {
        fs->SetFileSigns(marker);
        return;
    }
    // Patch archives lie beside the program, whatever the current folder.
    char folder[FileSystem::MAX_NAME] = {};
    plat::GetModuleFolder(folder, sizeof folder);
    for (int i = 0; i < 32; ++i) {
        char path[2 * FileSystem::MAX_NAME];
        std::snprintf(path, sizeof path, "%spatch%02d.pak", folder, i);
        if (!fs->Add(path, IFileSystem::MOUNT_GAME, nullptr, -1 - i))
            break;
    }
}

bool MountModPath(FileSystem* fs, const char* path)
{
    return fs && path && *path && fs->Add(path, IFileSystem::MOUNT_GAME, nullptr, -100);
}

// Physical files of the system ----------------------------------------------------------

PhysFilePosix::PhysFilePosix(IFileSystemPosix* fs, IFileSystem::FileSystemDef* mount, const char* name, uint mode,
                             int handle)
    : PhysFile(fs, mount, name, mode), m_hFile(handle)
{
}

PhysFilePosix::~PhysFilePosix()
{
    if (m_hFile != plat::INVALID_FILE_HANDLE)
        plat::CloseFile(m_hFile);
}

void PhysFilePosix::Close()
{
    static_cast<IFileSystemPosix*>(GetFS())->FreeCaches(this);
    plat::CloseFile(m_hFile);
    m_hFile = plat::INVALID_FILE_HANDLE;
    delete this;
}

int PhysFilePosix::Write(const void* buffer, int count)
{
    auto* fs = static_cast<IFileSystemPosix*>(GetFS());
    // Cached pages would go stale under the new bytes.
    if (GetPages().Count() > 0)
        fs->FreeCaches(this);
    // Large writes go out in chunks of at most this many bytes.
    constexpr int WRITE_CHUNK_SIZE = 32768;
    int written = 0;
    while (written < count) {
        int piece = count - written < WRITE_CHUNK_SIZE ? count - written : WRITE_CHUNK_SIZE;
        int64 n = plat::WriteFileAt(m_hFile, static_cast<const char*>(buffer) + written, static_cast<size_t>(piece),
                                    static_cast<uint64>(m_iPosition));
        if (n > 0) {
            m_iPosition += static_cast<int>(n);
            written += static_cast<int>(n);
        }
        if (n != piece) {
            int error = n < 0 ? plat::GetLastError() : ENOSPC;
            FileSystemLog(4, "WriteFile failed with %d", error);
            if (IsDeviceError(error)) {
                fs->SetLastError(FILEERROR_DEVICE);
            } else if (n <= 0) {
                fs->SetLastError(FILEERROR_WRITE);
                FileSystemLog(4, "WriteFile failed with %d when trying to write %d bytes", error, piece);
            }
            break;
        }
    }
    if (m_iPosition > m_iLength)
        m_iLength = m_iPosition;
    return written;
}

bool PhysFilePosix::GetDescription(SFileDescription& description)
{
    plat::FileInformation info;
    if (!plat::GetFileInformationByHandle(m_hFile, &info))
        return false;
    std::snprintf(description.name, sizeof description.name, "%s", GetName() ? GetName() : "");
    description.attributes = IFileSystemPosix::ConvertAttributes(info.attributes);
    ToDateTime(info.creationTime, description.creationTime, true);
    ToDateTime(info.lastWriteTime, description.lastWriteTime, true);
    description.size = static_cast<uint>(info.size);
    description.storedSize = description.size;
    return true;
}

bool PhysFilePosix::SetDescription(const SFileDescription& description)
{
    bool attributes = plat::SetFileAttributes(m_Path, IFileSystemPosix::ConvertAttributesBack(description.attributes));
    const SDateTime& t = description.lastWriteTime;
    struct tm parts = {};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    parts.tm_isdst = -1;
    time_t seconds = mktime(&parts);
    bool time = seconds != static_cast<time_t>(-1) &&
                plat::SetFileTime(m_hFile, plat::FileTime{seconds, static_cast<uint32_t>(t.millisecond) * 1000000u});
    return attributes && time;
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

VFindFilePosix::VFindFilePosix(IFileSystemPosix* fs, const char* pattern, int mountIndex, uint flags)
    : m_pFS(fs), m_Pattern(pattern), m_iMount(mountIndex), m_iFlags(flags)
{
}

VFindFilePosix::~VFindFilePosix()
{
    plat::FindClose(static_cast<plat::FindHandle>(m_hFind));
}

bool VFindFilePosix::NextInDirectory(SFileDescription& description, bool* sawEntry)
{
    plat::FindData data;
    while (m_hFind) {
        bool got = m_bFresh ? true : plat::FindNextFile(static_cast<plat::FindHandle>(m_hFind), &data);
        if (m_bFresh) {
            data = m_First;
            m_bFresh = false;
        }
        if (!got) {
            plat::FindClose(static_cast<plat::FindHandle>(m_hFind));
            m_hFind = nullptr;
            break;
        }
        if (!FileSystem::MatchPattern(data.name, m_Pattern.cstr()))
            continue;
        if (sawEntry)
            *sawEntry = true;
        if (std::strcmp(data.name, ".") == 0 || std::strcmp(data.name, "..") == 0)
            continue;
        std::snprintf(description.name, sizeof description.name, "%s", data.name);
        description.attributes = IFileSystemPosix::ConvertAttributes(data.info.attributes);
        ToDateTime(data.info.creationTime, description.creationTime, false);
        ToDateTime(data.info.lastWriteTime, description.lastWriteTime, false);
        description.size = static_cast<uint>(data.info.size);
        description.storedSize = description.size;
        return true;
    }
    return false;
}

bool VFindFilePosix::Open(const char* directory)
{
    plat::FindClose(static_cast<plat::FindHandle>(m_hFind));
    m_hFind = nullptr;
    char resolved[FileSystem::MAX_NAME];
    if (!plat::ResolvePath(directory, resolved, sizeof resolved, false))
        return false;
    m_hFind = plat::FindFirstFile(resolved, &m_First);
    m_bFresh = m_hFind != nullptr;
    return m_hFind != nullptr;
}

bool VFindFilePosix::Start(const char* directory, SFileDescription& description)
{
    return Open(directory) && NextInDirectory(description, nullptr);
}

bool VFindFilePosix::StartMounts(SFileDescription& description)
{
    ScopedLock lock(m_pFS->GetOpenLock());
    const Set<IFileSystem::MountEntry>& mounts = m_pFS->GetFilesystems();
    for (; m_iMount < static_cast<int>(mounts.Count()); ++m_iMount) {
        IFileSystem::FileSystemDef* mount = mounts[static_cast<uint>(m_iMount)].value;
        if (mount->m_iKind != IFileSystem::MOUNT_DIRECTORY)
            continue;
        char directory[FileSystem::MAX_NAME];
        FileSystem::ConcatenatePath(directory, mount->m_Path.cstr(), m_Rest.cstr());
        if (!Open(directory))
            continue;
        bool saw = false;
        if (NextInDirectory(description, &saw))
            return true;
        // Only "." and ".." matched: the search settles here, empty.
        if (saw)
            return false;
    }
    return false;
}

bool VFindFilePosix::GetNext(SFileDescription& description)
{
    if (NextInDirectory(description, nullptr))
        return true;
    if (m_iMount < 0)
        return false;
    ++m_iMount;
    return StartMounts(description);
}

} // namespace qlr
