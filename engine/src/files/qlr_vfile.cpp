#include "files/qlr_vfile.h"

#include <climits>
#include <cstring>

#include "files/qlr_archive.h"
#include "files/qlr_filesystem.h"
#include "plat_file.h"

namespace qlr {

VFile::~VFile()
{
    if (m_pFS && m_iHandle != -1)
        m_pFS->FreeHandle(m_iHandle);
    m_iHandle = -1;
}

int VFile::GetHandle()
{
    if (m_pFS && m_iHandle != -1)
        m_pFS->AddRefHandle(m_iHandle);
    return m_iHandle;
}

const char* VFile::GetName() const
{
    return m_pFS ? m_pFS->GetNameFromHandle(m_iHandle) : nullptr;
}

char* VFile::Gets(char* buffer, int count)
{
    for (int i = 0; i < count; ++i) {
        if (Read(buffer + i, 1) != 1)
            return nullptr;
        if (buffer[i] == '\n') {
            buffer[i + 1] = 0;
            return buffer;
        }
    }
    return nullptr;
}

int VFileInMemory::Read(void* buffer, int count)
{
    int left = m_iLength - m_iPosition;
    int n = count < left ? count : left;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_pData + m_iPosition, static_cast<size_t>(n));
    m_iPosition += n;
    return n;
}

int VFileInMemory::Read(void* buffer, int offset, int count)
{
    if (m_iLength <= 0 || count <= 0)
        return 0;
    if (offset > m_iLength - 1)
        offset = m_iLength - 1;
    if (offset < 0)
        offset = 0;
    int left = m_iLength - offset;
    int n = count < left ? count : left;
    std::memcpy(buffer, m_pData + offset, static_cast<size_t>(n));
    return n;
}

bool VFileInMemory::Seek(int position, SeekMode mode)
{
    int target = mode == SEEK_FROM_CURRENT ? m_iPosition + position : position;
    m_iPosition = target < 0 ? 0 : (target > m_iLength ? m_iLength : target);
    return true;
}

namespace {

// A file of the operating system read and written in place, without the
// file system's page cache.
class PlainFile : public VFile {
public:
    explicit PlainFile(plat::FileHandle file) : m_hFile(file) {}
    ~PlainFile() override { plat::CloseFile(m_hFile); }

    void Close() override { delete this; }
    int Read(void* buffer, int count) override
    {
        int n = Read(buffer, m_iPosition, count);
        m_iPosition += n;
        return n;
    }
    int Read(void* buffer, int offset, int count) override
    {
        if (offset < 0 || count <= 0)
            return 0;
        int64 n = plat::ReadFileAt(m_hFile, buffer, static_cast<size_t>(count), static_cast<uint64>(offset));
        return n > 0 ? static_cast<int>(n) : 0;
    }
    int Write(const void* buffer, int count) override
    {
        if (count <= 0)
            return 0;
        int64 n = plat::WriteFileAt(m_hFile, buffer, static_cast<size_t>(count), static_cast<uint64>(m_iPosition));
        if (n <= 0)
            return 0;
        m_iPosition += static_cast<int>(n);
        return static_cast<int>(n);
    }
    int GetPos() override { return m_iPosition; }
    int GetLength() override
    {
        plat::FileInformation info;
        return plat::GetFileInformationByHandle(m_hFile, &info) ? static_cast<int>(info.size) : -1;
    }
    bool Seek(int position, SeekMode mode) override
    {
        int64 target = mode == SEEK_FROM_CURRENT ? static_cast<int64>(m_iPosition) + position : position;
        if (target < 0 || target > INT_MAX)
            return false;
        m_iPosition = static_cast<int>(target);
        return true;
    }

private:
    plat::FileHandle m_hFile;
    int m_iPosition = 0;
};

} // namespace

VFile* OpenPlainFile(const char* path, uint mode)
{
    if (!path)
        return nullptr;
    // Once the engine's file system exists, names are its names.
    if (FileSystem* fs = GetFileSystem())
        return fs->Open(path, mode);
    plat::FileAccess access;
    switch (mode & 0xFF) {
    case FILEMODE_READ:
        access = plat::FileAccess::Read;
        break;
    case FILEMODE_UPDATE:
        access = plat::FileAccess::ReadWrite;
        break;
    case FILEMODE_CREATE:
        access = plat::FileAccess::Create;
        break;
    default:
        return nullptr;
    }
    // The object first: creating empties the file, and a refusal after that
    // would leave it lost.
    void* block = PlainFile::operator new(sizeof(PlainFile));
    if (!block)
        return nullptr;
    plat::FileHandle file = plat::CreateFile(path, access);
    if (file == plat::INVALID_FILE_HANDLE) {
        PlainFile::operator delete(block);
        return nullptr;
    }
    return new (block) PlainFile(file);
}

} // namespace qlr
