// A file of the operating system opened by IFileSystemPosix: reads through
// the page cache (PhysFile) or, opened FILEMODE_DIRECT, straight from the
// system (with FILEMODE_UNSIZED learning its length as it reads), writes straight to the system in chunks of
// 32 KiB, and its attributes and times.
#pragma once
#include "files/qlr_filesystem.h"
#include "files/qlr_physfile.h"

namespace qlr {

class IFileSystemPosix;

class QLR_API PhysFilePosix : public PhysFile {
public:
    PhysFilePosix(IFileSystemPosix* fs, FileSystemDef* mount, const char* name, uint mode, int handle);
    ~PhysFilePosix() override;

    void Close() override;
    int Read(void* buffer, int count) override { return PhysFile::Read(buffer, count); }
    // Opened FILEMODE_DIRECT: from the system into the buffer; else through
    // the page cache.
    int Read(void* buffer, int offset, int count) override;
    int GetLength() override;
    bool IsEOF() override { return m_iPosition == GetLength(); }
    int Write(const void* buffer, int count) override;
    bool GetDescription(SFileDescription& description) override;
    bool SetDescription(const SFileDescription& description) override;

    void SetLength(int length)
    {
        m_iLength = length;
        m_bLengthKnown = true;
    }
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

    // Opened FILEMODE_UNSIZED, before its length is known: one read of the
    // system, whose short end tells the length.
    int ReadUnsized(void* buffer, int offset, int count);

    IFileSystemPosix* m_pFileSystem;
    int m_hFile;
    // False for a file opened FILEMODE_UNSIZED until its length is learned.
    bool m_bLengthKnown;
    char m_Path[FileSystem::MAX_NAME] = {};
};

} // namespace qlr
