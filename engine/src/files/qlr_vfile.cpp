#include "files/qlr_vfile.h"

#include <cstdio>
#include <cstring>

#include "files/qlr_filesystem.h"

namespace qlr {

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

class PlainFile : public VFile {
public:
    explicit PlainFile(std::FILE* file) : m_pFile(file) {}
    ~PlainFile() override
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }

    void Close() override { delete this; }
    int Read(void* buffer, int count) override
    {
        return count > 0 ? static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_pFile)) : 0;
    }
    int Read(void* buffer, int offset, int count) override
    {
        long keep = std::ftell(m_pFile);
        if (std::fseek(m_pFile, offset, SEEK_SET) != 0)
            return 0;
        int n = Read(buffer, count);
        std::fseek(m_pFile, keep, SEEK_SET);
        return n;
    }
    int Write(const void* buffer, int count) override
    {
        return count > 0 ? static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_pFile)) : 0;
    }
    int GetPos() override { return static_cast<int>(std::ftell(m_pFile)); }
    int GetLength() override
    {
        long keep = std::ftell(m_pFile);
        std::fseek(m_pFile, 0, SEEK_END);
        long length = std::ftell(m_pFile);
        std::fseek(m_pFile, keep, SEEK_SET);
        return static_cast<int>(length);
    }
    bool Seek(int position, SeekMode mode) override
    {
        return std::fseek(m_pFile, position, mode == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_SET) == 0;
    }

private:
    std::FILE* m_pFile;
};

} // namespace

VFile* OpenPlainFile(const char* path, uint mode)
{
    if (!path)
        return nullptr;
    // Once the engine's file system exists, names are its names.
    if (FileSystem* fs = GetFileSystem())
        return fs->Open(path, mode);
    const char* how = nullptr;
    switch (mode & 0xFF) {
    case FILEMODE_READ: how = "rb"; break;
    case FILEMODE_UPDATE: how = "r+b"; break;
    case FILEMODE_CREATE: how = "w+b"; break;
    default: return nullptr;
    }
    std::FILE* file = std::fopen(path, how);
    if (!file)
        return nullptr;
    auto* result = new PlainFile(file);
    if (!result)
        std::fclose(file);
    return result;
}

} // namespace qlr
