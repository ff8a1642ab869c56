#include "files/qlr_filesystem.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "files/qlr_ifilesystemposix.h"
#include "plat_file.h"

namespace qlr {

uint FileSystem::m_iProductID = 0;

namespace {

std::atomic<FileSystem*> g_pFileSystem{nullptr};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

FileSystem* GetFileSystem()
{
    return g_pFileSystem.load();
}
bool IsFileSystem()
{
    return g_pFileSystem.load() != nullptr;
}

FileSystem* CreateFileSystem(const char* profileName, bool log)
{
    auto* fs = new IFileSystemPosix(profileName, log);
    if (fs)
        fs->SetCurrent();
    return fs;
}

FileSystem::~FileSystem()
{
    FileSystem* self = this;
    g_pFileSystem.compare_exchange_strong(self, nullptr);
}

void FileSystem::SetCurrent()
{
    g_pFileSystem.store(this);
}

// Name helpers ---------------------------------------------------------------

int FileSystem::ConvertToSystemName(char* destination, const char* name)
{
    int n = 0;
    for (; name[n]; ++n)
        destination[n] = IsSeparator(name[n]) ? '/' : name[n];
    destination[n] = 0;
    return n;
}

void FileSystem::ConvertToInternalName(char* destination, const char* name)
{
    int n = 0;
    for (; name[n]; ++n)
        destination[n] = name[n] == '\\' ? '/' : FoldAscii(name[n]);
    destination[n] = 0;
}

void FileSystem::ConcatenatePath(char* destination, const char* a, const char* b)
{
    size_t na = std::strlen(a);
    while (na > 0 && IsSeparator(a[na - 1]))
        --na;
    while (IsSeparator(*b))
        ++b;
    size_t nb = std::strlen(b);
    // Callers hand in 256-character buffers: keep within them.
    size_t room = MAX_NAME - 1;
    if (na > room)
        na = room;
    std::memmove(destination, a, na);
    size_t at = na;
    if (na > 0 && at < room)
        destination[at++] = '/';
    if (nb > room - at)
        nb = room - at;
    std::memmove(destination + at, b, nb);
    destination[at + nb] = 0;
}

String FileSystem::ConcatenatePath(const char* a, const char* b)
{
    size_t na = std::strlen(a);
    while (na > 0 && IsSeparator(a[na - 1]))
        --na;
    while (IsSeparator(*b))
        ++b;
    String result;
    result.Append(a, static_cast<uint>(na));
    result.Append('/');
    result += b;
    return result;
}

char* FileSystem::GetPathPart(char* destination, char* path)
{
    char* last = nullptr;
    for (char* p = path; *p; ++p)
        if (IsSeparator(*p))
            last = p;
    if (last) {
        std::strcpy(destination, last + 1);
        last[1] = 0;
    } else {
        std::strcpy(destination, path);
        path[0] = 0;
    }
    return path;
}

bool FileSystem::MatchPattern(const char* name, const char* pattern)
{
    for (;;) {
        char p = *pattern;
        if (p == '*') {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            for (const char* at = name; *at; ++at)
                if (MatchPattern(at, pattern))
                    return true;
            return false;
        }
        if (!p)
            return !*name;
        if (!*name)
            return false;
        if (p == '?') {
            if (*name == '.')
                return false;
        } else if (FoldAscii(p) != FoldAscii(*name)) {
            return false;
        }
        ++pattern;
        ++name;
    }
}

bool FileSystem::IsAbsoluteFileName(const char* name)
{
    if (!name || !*name || name[0] == '$')
        return false;
    if (name[0] == '.' || IsSeparator(name[0]))
        return true;
    if (std::strlen(name) < 3)
        return false;
    const char* colon = std::strchr(name, ':');
    return colon && IsSeparator(colon[1]);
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

} // namespace qlr
