#include "files/qlr_vfindfileposix.h"

#include <cstdio>
#include <cstring>

#include "files/qlr_findfileflags.h"
#include "files/qlr_ifilesystemposix.h"

namespace qlr {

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
        description.creationTime.SetFromSeconds(data.info.creationTime.seconds, data.info.creationTime.nanoseconds,
                                                false);
        description.lastWriteTime.SetFromSeconds(data.info.lastWriteTime.seconds,
                                                 data.info.lastWriteTime.nanoseconds, false);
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
    m_hFind = plat::FindFirstFile(resolved, &m_First, (m_iFlags & FINDFILE_NAMES_ONLY) != 0);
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
        FileSystemDef* mount = mounts[static_cast<uint>(m_iMount)].value;
        if (mount->m_iKind != FileSystemDef::MOUNT_DIRECTORY)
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
