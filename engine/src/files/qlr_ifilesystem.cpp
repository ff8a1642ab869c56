#include "files/qlr_ifilesystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/qlr_memorybuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_pak.h"
#include "files/qlr_physfile.h"
#include "files/qlr_xml.h"

namespace qlr {

namespace {

constexpr int HANDLE_GROWTH = 256;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Names hold at most MAX_NAME - 1 characters; longer ones are refused.
bool FitsName(const char* name)
{
    return std::strlen(name) < FileSystem::MAX_NAME;
}

// Copies at most MAX_NAME - 1 characters.
void CopyName(char* destination, const char* source)
{
    size_t n = std::strlen(source);
    if (n > FileSystem::MAX_NAME - 1)
        n = FileSystem::MAX_NAME - 1;
    std::memcpy(destination, source, n);
    destination[n] = 0;
}

// A name of the operating system with the system's separators; false when
// it does not fit.
bool ToSystemName(char* destination, const char* name)
{
    if (!FitsName(name))
        return false;
    CopyName(destination, name);
    FileSystem::ConvertToSystemName(destination, destination);
    return true;
}

// A path inside an archive as the archive finds it.
void ToArchivePath(char* destination, const char* name)
{
    CopyName(destination, name);
    FileSystem::ConvertToInternalName(destination, destination);
}

} // namespace

IFileSystem::IFileSystem(const char*, bool log, int cachePages) : m_Cache(*this, cachePages), m_bLog(log)
{
    SetCurrent();
    GrowHandles();
}

// The cache goes after the handles, with the object's members.
IFileSystem::~IFileSystem()
{
    RemoveAll();
    for (int i = 0; i < m_iHandleCount; ++i) {
        FileHandleRef& ref = m_pHandles[i];
        if (ref.refCount > 0 && !ref.keepName && ref.name)
            MemoryManager::Free(const_cast<char*>(ref.name));
    }
    MemoryManager::Free(m_pHandles);
    if (m_hLogFile != plat::INVALID_FILE_HANDLE)
        plat::CloseFile(m_hLogFile);
}

void IFileSystem::OnInsert(SettingsElement* settings)
{
    OnChangeSettings(settings);
}

void IFileSystem::LogFile(const char* format, ...)
{
    if (!m_bLog)
        return;
    ScopedLock lock(&m_OpenLock);
    if (m_hLogFile == plat::INVALID_FILE_HANDLE) {
        // The log lives in the profile folder; without one nothing is logged.
        FileSystemDef* profile = FindMount("profile");
        if (!profile)
            return;
        char path[MAX_NAME];
        ConcatenatePath(path, profile->m_Path.cstr(), "filesystem.log");
        m_hLogFile = plat::CreateFile(path, plat::FileAccess::Create);
        if (m_hLogFile == plat::INVALID_FILE_HANDLE)
            return;
        m_iLogLength = 0;
    }
    // Lines are short; a longer one is formatted again into a block of its own.
    char line[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(line, sizeof line, format, args);
    char* text = line;
    char* allocated = nullptr;
    if (length >= static_cast<int>(sizeof line)) {
        allocated = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(length) + 1));
        if (allocated)
            std::vsnprintf(allocated, static_cast<size_t>(length) + 1, format, again);
        text = allocated;
    }
    va_end(again);
    va_end(args);
    if (text && length > 0) {
        int64 written =
            plat::WriteFileAt(m_hLogFile, text, static_cast<size_t>(length), static_cast<uint64>(m_iLogLength));
        if (written > 0)
            m_iLogLength += written;
    }
    MemoryManager::Free(allocated);
}

IFileSystem::FileSystemDef* IFileSystem::FindMount(const char* name)
{
    FileSystemDef* mount = nullptr;
    return name && m_Names.Find(CStr(name), mount) ? mount : nullptr;
}

bool IFileSystem::AddFileSystem(VFile* archiveFile, const char* path, uint flags, const char* name, int order)
{
    IArchive* archive = nullptr;
    if (archiveFile) {
        archive = PakArchive::Open(archiveFile);
        if (!archive) {
            archiveFile->Close();
            LogSeamF(4, "Cannot open resource file %s", path);
            return false;
        }
    }
    ScopedLock lock(&m_OpenLock);
    auto* mount = new FileSystemDef(archive, path, name, flags);
    if (!mount) {
        if (archive)
            archive->Close();
        return false;
    }
    if (!mount->m_Name.IsEmpty() && !FindMount(mount->m_Name.cstr()))
        m_Names.Insert(CStr(mount->m_Name.cstr()), mount);
    if (!m_Mounts.Insert(MountEntry(order, mount))) {
        // The order is taken: the mount stays reachable through its name
        // only, held by the name map.
        if (FindMount(mount->m_Name.cstr()) != mount)
            mount->Release();
        else
            m_Orphans.Insert(mount);
    }
    return true;
}

void IFileSystem::RemoveAll()
{
    ScopedLock lock(&m_OpenLock);
    m_Names.Clear();
    for (int i = static_cast<int>(m_Mounts.Count()) - 1; i >= 0; --i)
        m_Mounts[static_cast<uint>(i)].value->Release();
    m_Mounts.Clear();
    for (int i = static_cast<int>(m_Orphans.Count()) - 1; i >= 0; --i)
        m_Orphans[static_cast<uint>(i)]->Release();
    m_Orphans.Clear();
}

int IFileSystem::GetNumFileSystems()
{
    return static_cast<int>(m_Mounts.Count());
}

const char* IFileSystem::GetFileSystemName(int index)
{
    if (index < 0 || index >= GetNumFileSystems())
        return nullptr;
    return m_Mounts[static_cast<uint>(index)].value->m_Name.cstr();
}

const char* IFileSystem::GetFileSystemPath(int index)
{
    if (index < 0 || index >= GetNumFileSystems())
        return nullptr;
    return m_Mounts[static_cast<uint>(index)].value->m_Path.cstr();
}

bool IFileSystem::ResolvePrefix(const char* name, FileSystemDef*& mount, const char*& rest)
{
    mount = nullptr;
    rest = name;
    if (!FitsName(name))
        return false;
    if (name[0] != '$')
        return true;
    const char* colon = std::strchr(name, ':');
    if (!colon)
        return true; // a '$' without ':' is an ordinary relative name
    char mountName[MAX_NAME];
    size_t n = static_cast<size_t>(colon - name - 1);
    if (n >= sizeof mountName)
        return false;
    std::memcpy(mountName, name + 1, n);
    mountName[n] = 0;
    mount = FindMount(mountName);
    rest = colon + 1;
    return mount != nullptr;
}

void IFileSystem::BuildSystemPath(char* destination, const FileSystemDef* mount, const char* name)
{
    // A path that does not fit names nothing: cutting it short could name
    // another file.
    if (mount->m_Path.Length() + 1 + std::strlen(name) >= MAX_NAME) {
        destination[0] = 0;
        return;
    }
    char joined[MAX_NAME];
    ConcatenatePath(joined, mount->m_Path.cstr(), name);
    ConvertToSystemName(destination, joined);
}

// Opening ----------------------------------------------------------------------

VFile* IFileSystem::OpenInMount(FileSystemDef* mount, const char* name, uint mode, bool prefixed)
{
    if (mount->m_iKind == MOUNT_ARCHIVE) {
        char internal[MAX_NAME];
        ToArchivePath(internal, name);
        int index = mount->m_pArchive->Find(internal);
        if (index < 0)
            return nullptr;
        VFile* file = mount->m_pArchive->OpenEntry(this, mount, index, mode);
        if (file && m_bLog) {
            int handle = file->GetHandle();
            LogFile(" %c %x %s:%s\n", (mode & 0xFF) == FILEMODE_READ ? 'R' : 'W', GetOrdinalNumberFromHandle(handle),
                    mount->m_Name.cstr(), name);
            FreeHandle(handle);
        }
        return file;
    }
    char path[MAX_NAME];
    BuildSystemPath(path, mount, name);
    return InternalSysOpenFile(mount, name, path, mode, prefixed);
}

VFile* IFileSystem::OpenInMounts(FileSystemDef* only, const char* name, uint mode, bool prefixed)
{
    VFile* file = nullptr;
    if ((mode & 0xFF) != FILEMODE_CREATE) {
        ForMounts(only, [&](FileSystemDef* mount) {
            file = OpenInMount(mount, name, mode, prefixed);
            return file != nullptr;
        });
        return file;
    }
    // Creation: directories only; a read-only file ends the search.
    ForMounts(only, [&](FileSystemDef* mount) {
        if (mount->m_iKind != MOUNT_DIRECTORY)
            return false;
        char path[MAX_NAME];
        BuildSystemPath(path, mount, name);
        file = InternalSysOpenFile(mount, name, path, mode, prefixed);
        if (file)
            return true;
        uint attributes = SysFileAttributes(path);
        return attributes != FILEATTR_INVALID && (attributes & FILEATTR_READONLY) != 0;
    });
    return file;
}

VFile* IFileSystem::Open(const char* name, uint mode)
{
    if (!name)
        return nullptr;
    ScopedLock lock(&m_OpenLock);
    if (IsAbsoluteFileName(name)) {
        char system[MAX_NAME];
        if (!ToSystemName(system, name))
            return nullptr;
        return InternalSysOpenFile(nullptr, system, system, mode, false);
    }
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(name, only, rest))
        return nullptr;
    // A write through the mounts stays inside them.
    uint low = mode & 0xFF;
    if ((low == FILEMODE_UPDATE || low == FILEMODE_CREATE) && !StaysInMount(rest))
        return nullptr;
    return OpenInMounts(only, rest, mode, only != nullptr);
}

VFile* IFileSystem::Open(int handle, uint mode)
{
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount || m_pHandles[index].refCount <= 0)
        return nullptr;
    FileHandleRef& ref = m_pHandles[index];
    FileSystemDef* mount = ref.mount;
    // The name may be freed while the file opens: work on a copy.
    char name[MAX_NAME];
    CopyName(name, ref.name ? ref.name : "");
    if (!mount)
        return Open(name, mode);
    if (mount->m_iKind == MOUNT_ARCHIVE)
        return mount->m_pArchive->OpenEntry(this, mount, ref.value, mode);
    return OpenInMounts(mount, name, mode, true);
}

VFile* IFileSystem::GlobalOpen(const char* path, uint mode)
{
    if (!path)
        return nullptr;
    ScopedLock lock(&m_OpenLock);
    return InternalSysOpenFile(nullptr, path, path, mode, false);
}

bool IFileSystem::StaysInMount(const char* rest)
{
    for (const char* p = rest; *p; ++p) {
        uchar c = static_cast<uchar>(*p);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    // No component may climb out of the mount.
    for (const char* p = rest; *p;) {
        const char* end = p;
        while (*end && !IsSeparator(*end))
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

bool IFileSystem::CheckName(const char* name, uint mode)
{
    if (!name || !*name || IsAbsoluteFileName(name) || IsSeparator(name[0]) || name[0] == '.')
        return false;
    FileSystemDef* mount = nullptr;
    const char* rest = name;
    if (name[0] == '$' && std::strchr(name, ':')) {
        if (!ResolvePrefix(name, mount, rest))
            return false;
    }
    if (!*rest || IsSeparator(rest[0]) || std::strchr(rest, ':') || !StaysInMount(rest))
        return false;
    uint low = mode & 0xFF;
    if (low == FILEMODE_UPDATE || low == FILEMODE_CREATE) {
        if (!mount)
            return false;
        if (mount != FindMount("profile") && mount != FindMount("saves"))
            return false;
    }
    return true;
}

VFile* IFileSystem::OpenChecked(const char* name, uint mode)
{
    ScopedLock lock(&m_OpenLock);
    return CheckName(name, mode) ? Open(name, mode) : nullptr;
}

VFile* IFileSystem::CreateContent(const char* name, const wchar* title, int size)
{
    if (!name || name[0] != '$')
        return nullptr;
    ScopedLock lock(&m_OpenLock);
    // Content is written by checked names only: into the profile or the
    // saves, and never out of them.
    if (!CheckName(name, FILEMODE_CREATE))
        return nullptr;
    FileSystemDef* mount;
    const char* rest;
    if (!ResolvePrefix(name, mount, rest) || !mount || mount->m_iKind != MOUNT_DIRECTORY)
        return nullptr;
    char path[MAX_NAME];
    BuildSystemPath(path, mount, rest);
    return InternalSysOpenFile(mount, rest, path, FILEMODE_CREATE, true, title, size);
}

bool IFileSystem::SaveContent(ContentType, const char* name, const wchar* title, const wchar*, const void* data,
                              int size)
{
    VFile* file = CreateContent(name, title, size);
    if (!file)
        return false;
    // A save that did not reach the disk must not pass for one that did.
    int written = size > 0 ? file->Write(data, size) : 0;
    file->Close();
    return written == (size > 0 ? size : 0);
}

bool IFileSystem::LoadContent(ContentType, const char* name, MemoryBuffer& buffer)
{
    // Read whole and once: a file of the system goes straight into the
    // buffer, past the page cache (archive entries read as they always do).
    VFile* file = OpenChecked(name, FILEMODE_READ | FILEMODE_DIRECT);
    if (!file)
        return false;
    int length = file->GetLength();
    uint wanted = static_cast<uint>(length > 0 ? length : 0);
    // Room first, then the size grows by the bytes that arrived only: a
    // short read must not hand out bytes that were never read.
    uint base = buffer.GetSize() > buffer.Tell() ? buffer.GetSize() : buffer.Tell();
    bool ok = wanted <= 0xFFFFFFFFu - base && buffer.Grow(base + wanted);
    int got = ok && wanted > 0 ? file->Read(buffer.GetData() + buffer.Tell(), length) : 0;
    file->Close();
    if (!ok)
        return false;
    if (got > 0)
        buffer.Append(static_cast<uint>(got));
    return got == length;
}

int IFileSystem::Load(const char* name, void** data, int* size, bool addTerminator)
{
    VFile* file = Open(name, FILEMODE_READ);
    if (!file)
        return 0;
    int length = file->GetLength();
    bool allocated = false;
    if (!*data) {
        *data = MemoryManager::Alloc(static_cast<uint>(length) + (addTerminator ? 1 : 0));
        if (!*data) {
            file->Close();
            return 0;
        }
        allocated = true;
    }
    int got = file->Read(*data, length);
    file->Close();
    if (got < 0) {
        if (allocated) {
            MemoryManager::Free(*data);
            *data = nullptr;
        }
        return 0;
    }
    // A file that came up short reports what was read, never bytes that were not.
    if (addTerminator)
        static_cast<char*>(*data)[got] = 0;
    *size = got;
    return 1;
}

void IFileSystem::UnloadFile(void* data)
{
    MemoryManager::Free(data);
}

bool IFileSystem::CopyFileA(const char* destination, const char* source)
{
    VFile* in = Open(source, FILEMODE_READ);
    if (!in)
        return false;
    VFile* out = Open(destination, FILEMODE_CREATE);
    if (!out) {
        in->Close();
        return false;
    }
    constexpr int BLOCK = 32768;
    auto* block = static_cast<char*>(MemoryManager::Alloc(BLOCK));
    bool ok = block != nullptr;
    if (ok) {
        for (;;) {
            int n = in->Read(block, BLOCK);
            if (n > 0 && out->Write(block, n) != n)
                ok = false;
            if (n < BLOCK || !ok)
                break;
        }
        MemoryManager::Free(block);
    }
    out->Close();
    in->Close();
    return ok;
}

// Queries ----------------------------------------------------------------------

bool IFileSystem::FileExists(const char* name)
{
    if (!name)
        return false;
    ScopedLock lock(&m_OpenLock);
    if (IsAbsoluteFileName(name)) {
        char system[MAX_NAME];
        return ToSystemName(system, name) && SysFileAttributes(system) != FILEATTR_INVALID;
    }
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(name, only, rest))
        return false;
    auto has = [&](FileSystemDef* mount) {
        if (mount->m_iKind == MOUNT_ARCHIVE) {
            char internal[MAX_NAME];
            ToArchivePath(internal, rest);
            return mount->m_pArchive->Exists(internal);
        }
        char path[MAX_NAME];
        BuildSystemPath(path, mount, rest);
        return SysFileAttributes(path) != FILEATTR_INVALID;
    };
    return ForMounts(only, has) != nullptr;
}

bool IFileSystem::GetAbsoluteName(const char* name, char* output, bool mustExist)
{
    output[0] = 0;
    if (!name)
        return false;
    ScopedLock lock(&m_OpenLock);
    if (IsAbsoluteFileName(name)) {
        if (!FitsName(name))
            return false;
        CopyName(output, name);
        return true;
    }
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(name, only, rest))
        return false;
    char path[MAX_NAME];
    if (only) {
        if (only->m_iKind != MOUNT_DIRECTORY)
            return false;
        BuildSystemPath(path, only, rest);
        if (mustExist && SysFileAttributes(path) == FILEATTR_INVALID)
            return false;
        plat::ResolvePath(path, output, MAX_NAME, true);
        return true;
    }
    return ForMounts(nullptr, [&](FileSystemDef* mount) {
               if (mount->m_iKind != MOUNT_DIRECTORY)
                   return false;
               BuildSystemPath(path, mount, rest);
               if (SysFileAttributes(path) == FILEATTR_INVALID)
                   return false;
               plat::ResolvePath(path, output, MAX_NAME, false);
               return true;
           }) != nullptr;
}

bool IFileSystem::GetRelativeName(const char* systemName, char* output)
{
    output[0] = 0;
    if (!systemName)
        return false;
    char system[MAX_NAME];
    CopyName(system, systemName);
    ConvertToSystemName(system, system);
    if (!IsAbsoluteFileName(systemName)) {
        ConvertToInternalName(output, system);
        return true;
    }
    ScopedLock lock(&m_OpenLock);
    return ForMounts(nullptr, [&](FileSystemDef* mount) {
               if (mount->m_iKind != MOUNT_DIRECTORY)
                   return false;
               char base[MAX_NAME];
               CopyName(base, mount->m_Path.cstr());
               size_t n = static_cast<size_t>(ConvertToSystemName(base, base));
               if (n + 1 < MAX_NAME) {
                   base[n++] = '/';
                   base[n] = 0;
               }
               if (std::strncmp(system, base, n) != 0)
                   return false;
               ConvertToInternalName(output, system + n);
               return true;
           }) != nullptr;
}

bool IFileSystem::GetDirectoryOfFile(const char* name, char* output)
{
    output[0] = 0;
    if (!name)
        return false;
    ScopedLock lock(&m_OpenLock);
    FileSystemDef* only;
    const char* rest;
    if (!ResolvePrefix(name, only, rest))
        return false;
    auto has = [&](FileSystemDef* mount) {
        if (mount->m_iKind == MOUNT_ARCHIVE)
            return mount->m_pArchive->Exists(rest);
        char path[MAX_NAME];
        BuildSystemPath(path, mount, rest);
        return SysFileAttributes(path) != FILEATTR_INVALID;
    };
    if (!ForMounts(only, has))
        return false;
    CopyName(output, rest);
    if (char* slash = std::strrchr(output, '/'))
        *slash = 0;
    return true;
}

bool IFileSystem::GetFileDescription(const char* name, SFileDescription& description)
{
    bool result = false;
    if (VFile* file = Open(name, FILEMODE_READ | FILEMODE_NOPREREAD)) {
        result = file->GetDescription(description);
        file->Close();
    }
    char path[MAX_NAME];
    if (!result && GetAbsoluteName(name, path, true)) {
        uint attributes = SysFileAttributes(path);
        if (attributes != FILEATTR_INVALID && (attributes & FILEATTR_DIRECTORY)) {
            description = SFileDescription();
            CopyName(description.name, name);
            description.attributes = attributes;
            result = true;
        }
    }
    return result;
}

bool IFileSystem::SetFileDescription(const char* name, const SFileDescription& description)
{
    VFile* file = Open(name, FILEMODE_UPDATE);
    if (!file)
        return false;
    bool result = file->SetDescription(description);
    file->Close();
    return result;
}

char* IFileSystem::GetFreeFileName(const char* format, char* buffer, int count)
{
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, MAX_NAME, format, i);
        if (!FileExists(buffer))
            return buffer;
    }
    return nullptr;
}

void IFileSystem::SetFileSigns(const char* list)
{
    m_FileSigns.Clear();
    if (!list)
        return;
    for (const char* p = list;;) {
        const char* end = std::strchr(p, ',');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        FileSign sign;
        sign.text.Append(p, static_cast<uint>(n));
        m_FileSigns.Insert(sign);
        if (!end)
            break;
        p = end + 1;
    }
}

bool IFileSystem::OnChangeSettings(SettingsElement* root)
{
    TiXmlElement* settings = TiXmlElement::From(root);
    if (!settings)
        return true;
    TiXmlElement* element = settings->FirstChildElement("filesystem");
    if (!element) {
        TiXmlElement created("filesystem");
        element = static_cast<TiXmlElement*>(settings->InsertEndChild(created));
        if (!element)
            return true;
    }
    Array<FileSystemPathSetting> paths;
    for (TiXmlElement* path = element->FirstChildElement("path"); path; path = path->NextSiblingElement("path"))
        paths.Insert(FileSystemPathSetting{path->Attribute("directory", static_cast<const char*>(nullptr)).cstr(),
                                           path->Attribute("name", static_cast<const char*>(nullptr)).cstr(),
                                           path->Attribute("order", static_cast<const char*>(nullptr)).cstr()});
    return OnChangeSettings(paths.GetData(), static_cast<int>(paths.Count()));
}

bool IFileSystem::OnChangeSettings(const FileSystemPathSetting* paths, int count)
{
    int running = 0;
    for (int i = 0; i < count; ++i) {
        const FileSystemPathSetting& path = paths[i];
        if (!path.directory || !*path.directory)
            continue;
        int order;
        if (path.order && *path.order)
            order = CStr(path.order).ToInt();
        else
            order = running++;
        Add(path.directory, MOUNT_LOG_INVALID, path.name, order);
    }
    return true;
}

// Handles ----------------------------------------------------------------------

void IFileSystem::GrowHandles()
{
    int count = m_iHandleCount + HANDLE_GROWTH;
    auto* table = static_cast<FileHandleRef*>(
        MemoryManager::ReAlloc(m_pHandles, static_cast<uint>(sizeof(FileHandleRef)) * static_cast<uint>(count)));
    if (!table)
        return;
    // New entries join the free list in index order, ahead of the old head.
    for (int i = m_iHandleCount; i < count; ++i)
        table[i] = FileHandleRef{0, nullptr, 0, 0, false, nullptr, i + 1 < count ? i + 1 : m_iFreeHandle};
    m_iFreeHandle = m_iHandleCount;
    m_pHandles = table;
    m_iHandleCount = count;
}

int IFileSystem::AllocHandle(FileSystemDef* mount, const char* name, bool keepName, int value)
{
    ScopedLock lock(&m_OpenLock);
    if (m_iFreeHandle < 0)
        GrowHandles();
    if (m_iFreeHandle < 0 || m_iFreeHandle > 0xFFFF)
        return -1;
    int index = m_iFreeHandle;
    FileHandleRef& ref = m_pHandles[index];
    const char* stored = name ? name : "";
    if (!keepName) {
        size_t n = std::strlen(stored) + 1;
        auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(n)));
        if (!copy)
            return -1;
        std::memcpy(copy, stored, n);
        stored = copy;
    }
    m_iFreeHandle = ref.nextFree;
    ++ref.generation;
    ref.refCount = 1;
    ref.name = stored;
    ref.keepName = keepName;
    ref.value = value;
    ref.mount = mount;
    ref.nextFree = -1;
    if (mount)
        mount->AddRef();
    return index | static_cast<int>(static_cast<uint>(ref.generation) << 16);
}

int IFileSystem::AddRefHandle(int handle)
{
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount)
        return 0;
    return ++m_pHandles[index].refCount;
}

int IFileSystem::FreeHandle(int handle)
{
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount || m_pHandles[index].refCount <= 0)
        return 0;
    FileHandleRef& ref = m_pHandles[index];
    int left = --ref.refCount;
    if (left == 0) {
        if (!ref.keepName && ref.name)
            MemoryManager::Free(const_cast<char*>(ref.name));
        ref.name = nullptr;
        if (ref.mount)
            ref.mount->Release();
        ref.mount = nullptr;
        ref.nextFree = m_iFreeHandle;
        m_iFreeHandle = index;
    }
    return left;
}

const char* IFileSystem::GetNameFromHandle(int handle)
{
    // Another thread opening a file may grow (and so move) the table.
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount)
        return nullptr;
    return m_pHandles[index].name;
}

IFileSystem::FileSystemDef* IFileSystem::GetHandleMount(int handle)
{
    // Another thread opening a file may grow (and so move) the table.
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount)
        return nullptr;
    return m_pHandles[index].mount;
}

int IFileSystem::GetOrdinalNumberFromHandle(int handle)
{
    ScopedLock lock(&m_OpenLock);
    int index = handle & 0xFFFF;
    if (handle == -1 || index >= m_iHandleCount)
        return -1;
    const FileHandleRef& ref = m_pHandles[index];
    for (uint i = 0; i < m_Mounts.Count(); ++i)
        if (ref.mount && m_Mounts[i].value == ref.mount)
            return static_cast<int>(i << 24) | ref.value;
    return -1;
}

} // namespace qlr
