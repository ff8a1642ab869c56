#include "files/qlr_physfileposix.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "core/qlr_logseam.h"
#include "files/qlr_ifilesystemposix.h"
#include "plat_file.h"
#include "plat_time.h"

namespace qlr {

PhysFilePosix::PhysFilePosix(IFileSystemPosix* fs, FileSystemDef* mount, const char* name, uint mode, int handle)
    : PhysFile(fs, mount, name, mode), m_pFileSystem(fs), m_hFile(handle),
      m_bLengthKnown(!((mode & 0xFF) == FILEMODE_READ && (mode & FILEMODE_DIRECT) && (mode & FILEMODE_UNSIZED)))
{
    if (!m_bLengthKnown)
        m_iLength = -1;
}

PhysFilePosix::~PhysFilePosix()
{
    if (m_hFile != plat::INVALID_FILE_HANDLE)
        plat::CloseFile(m_hFile);
}

void PhysFilePosix::Close()
{
    m_pFileSystem->FreeCaches(this);
    plat::CloseFile(m_hFile);
    m_hFile = plat::INVALID_FILE_HANDLE;
    delete this;
}

int PhysFilePosix::Read(void* buffer, int offset, int count)
{
    if (!(GetMode() & FILEMODE_DIRECT))
        return PhysFile::Read(buffer, offset, count);
    if (!m_bLengthKnown)
        return ReadUnsized(buffer, offset, count);
    if (offset < 0 || count <= 0 || offset >= m_iLength)
        return 0;
    if (count > m_iLength - offset)
        count = m_iLength - offset;
    int64 n = plat::ReadFileAt(m_hFile, buffer, static_cast<size_t>(count), static_cast<uint64>(offset));
    if (n < 0) {
        int error = plat::GetLastError();
        LogSeamF(4, "ReadFile failed with %d", error);
        if (IFileSystemPosix::IsDeviceError(error))
            m_pFileSystem->SetLastError(FILEERROR_DEVICE);
        return 0;
    }
    // A file that shrank gives what it still has.
    return static_cast<int>(n);
}

int PhysFilePosix::ReadUnsized(void* buffer, int offset, int count)
{
    if (offset < 0 || count <= 0)
        return 0;
    // Offsets stay within 32 bits; within 1 GiB a short read is the end.
    const int most = INT_MAX - offset < (1 << 30) ? INT_MAX - offset : (1 << 30);
    if (count > most)
        count = most;
    if (count == 0)
        return 0;
    int64 n = plat::ReadFileAtOnce(m_hFile, buffer, static_cast<size_t>(count), static_cast<uint64>(offset));
    if (n < 0) {
        int error = plat::GetLastError();
        // Not a file: nothing to read, as a sized open refuses it without a
        // word.
        if (error == EISDIR) {
            SetLength(-1);
            return 0;
        }
        LogSeamF(4, "ReadFile failed with %d", error);
        if (IFileSystemPosix::IsDeviceError(error))
            m_pFileSystem->SetLastError(FILEERROR_DEVICE);
        return 0;
    }
    // Nothing at an offset past 0 only says the end lies at or before it.
    if (n < count && (n > 0 || offset == 0))
        SetLength(offset + static_cast<int>(n));
    return static_cast<int>(n);
}

int PhysFilePosix::GetLength()
{
    if (!m_bLengthKnown) {
        plat::FileInformation info;
        const bool sized = plat::GetFileInformationByHandle(m_hFile, &info) &&
                           !(info.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) && info.size <= INT_MAX;
        SetLength(sized ? static_cast<int>(info.size) : -1);
    }
    return m_iLength;
}

int PhysFilePosix::Write(const void* buffer, int count)
{
    IFileSystemPosix* fs = m_pFileSystem;
    // Cached pages would go stale under the new bytes.
    if (GetPages().Count() > 0)
        fs->FreeCaches(this);
    constexpr int WRITE_CHUNK_SIZE = 32768;
    int written = 0;
    while (written < count) {
        int chunk = count - written < WRITE_CHUNK_SIZE ? count - written : WRITE_CHUNK_SIZE;
        int64 n = plat::WriteFileAt(m_hFile, static_cast<const char*>(buffer) + written, static_cast<size_t>(chunk),
                                    static_cast<uint64>(m_iPosition));
        if (n > 0) {
            m_iPosition += static_cast<int>(n);
            written += static_cast<int>(n);
        }
        if (n != chunk) {
            int error = n < 0 ? plat::GetLastError() : ENOSPC;
            LogSeamF(4, "WriteFile failed with %d", error);
            if (IFileSystemPosix::IsDeviceError(error)) {
                fs->SetLastError(FILEERROR_DEVICE);
            } else if (n <= 0) {
                fs->SetLastError(FILEERROR_WRITE);
                LogSeamF(4, "WriteFile failed with %d when trying to write %d bytes", error, chunk);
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
    description.creationTime.SetFromSeconds(info.creationTime.seconds, info.creationTime.nanoseconds, true);
    description.lastWriteTime.SetFromSeconds(info.lastWriteTime.seconds, info.lastWriteTime.nanoseconds, true);
    description.size = static_cast<uint>(info.size);
    description.storedSize = description.size;
    return true;
}

bool PhysFilePosix::SetDescription(const SFileDescription& description)
{
    bool attributes =
        plat::SetFileAttributes(m_Path, IFileSystemPosix::ConvertAttributesBack(description.attributes));
    const SDateTime& t = description.lastWriteTime;
    plat::CalendarTime parts;
    parts.year = t.year;
    parts.month = t.month;
    parts.day = t.day;
    parts.hour = t.hour;
    parts.minute = t.minute;
    parts.second = t.second;
    int64_t seconds = 0;
    bool time = plat::LocalCalendarToSeconds(parts, &seconds) &&
                plat::SetFileTime(m_hFile, plat::FileTime{seconds, static_cast<uint32_t>(t.millisecond) * 1000000u});
    return attributes && time;
}

} // namespace qlr
