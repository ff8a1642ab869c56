// An open file as the streams see it, its description, and the plain
// operating-system file for names opened before a file system exists.
#pragma once
#include "common/qlr_memory.h"
#include "files/qlr_datetime.h"

namespace qlr {

class FileHandleTable;

// Attribute bits of a file description; -1 (all bits) means no such file.
enum FileAttribute : uint {
    FILEATTR_DIRECTORY = 0x01,
    FILEATTR_HIDDEN = 0x02,
    FILEATTR_READONLY = 0x04,
    FILEATTR_ARCHIVE = 0x10,
    FILEATTR_SYSTEM = 0x20,
    FILEATTR_NOT_INDEXED = 0x40,
    FILEATTR_ENCRYPTED = 0x80,
    FILEATTR_INVALID = 0xFFFFFFFFu,
};

struct SFileDescription {
    char name[256] = {};
    uint attributes = 0;
    SDateTime creationTime;
    SDateTime lastWriteTime;
    uint size = 0;
    uint storedSize = 0; // the packed size of an archive entry
};

// The mode argument of every open operation (its low byte).
enum FileMode : uint {
    FILEMODE_READ = 1,
    FILEMODE_UPDATE = 2,
    FILEMODE_CREATE = 3,
    // With FILEMODE_READ: no pre-read of the first page on open.
    FILEMODE_NOPREREAD = 0x100,
    // With FILEMODE_READ: a file of the system is read straight into the
    // caller's buffer, past the page cache, and nothing is read on open. For
    // files read whole, once.
    FILEMODE_DIRECT = 0x200,
    // With FILEMODE_READ | FILEMODE_DIRECT: a file of the system opens
    // without a status query. Its length comes from the first read that
    // ends short of what it asked (and reached a byte, or asked at 0), else
    // from the status when GetLength first wants it: -1 for what has no
    // length, a directory, whose reads give nothing. For readers that take
    // parts of a file at places it names itself.
    FILEMODE_UNSIZED = 0x400,
};

// The last error of a file operation, kept per thread.
enum FileError { FILEERROR_NONE = 0, FILEERROR_WRITE = 2, FILEERROR_DEVICE = 4 };

enum SeekMode { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1 };

class QLR_API VFile {
public:
    QLR_MEMORY_OPERATORS

    VFile() = default;
    // A file of a file system (seen as its handle table), holding one
    // reference to its handle.
    VFile(FileHandleTable* fs, int handle) : m_pFS(fs), m_iHandle(handle) {}
    VFile(const VFile&) = delete;
    VFile& operator=(const VFile&) = delete;

    // Closes the file and destroys the object.
    virtual void Close() = 0;
    // Reads at the current position and advances it; answers the bytes read.
    virtual int Read(void* buffer, int count) = 0;
    // Reads at an absolute offset without moving the position.
    virtual int Read(void* buffer, int offset, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual int GetPos() = 0;
    virtual int GetLength() = 0;
    virtual bool Seek(int position, SeekMode mode) = 0;
    // Reads characters up to and including a newline, at most count of
    // them, and terminates the text after the newline. Null when a read
    // fails or no newline came within count characters. The buffer must
    // hold count + 1 characters.
    virtual char* Gets(char* buffer, int count);
    virtual bool GetDescription(SFileDescription&) { return false; }
    virtual bool SetDescription(const SFileDescription&) { return true; }
    virtual bool IsEOF() { return GetPos() == GetLength(); }
    // Frees the handle.
    virtual ~VFile();

    // The handle with one more reference (free it with FreeHandle).
    int GetHandle();
    // The name the handle was registered with; null without a file system.
    const char* GetName() const;

protected:
    FileHandleTable* m_pFS = nullptr;
    int m_iHandle = -1;
};

// A read-only file over a caller's block, which it does not own.
class QLR_API VFileInMemory : public VFile {
public:
    VFileInMemory(const void* data, int length) : m_pData(static_cast<const uchar*>(data)), m_iLength(length) {}

    void Close() override { delete this; }
    int Read(void* buffer, int count) override;
    int Read(void* buffer, int offset, int count) override;
    int Write(const void*, int) override { return 0; }
    int GetPos() override { return m_iPosition; }
    int GetLength() override { return m_iLength; }
    bool Seek(int position, SeekMode mode) override;

private:
    const uchar* m_pData;
    int m_iLength;
    int m_iPosition = 0;
};

// Opens a file by name (FILEMODE_READ, FILEMODE_UPDATE or FILEMODE_CREATE)
// through the current file system, or as a path of the operating system
// while there is none; null when that fails.
QLR_API VFile* OpenPlainFile(const char* path, uint mode);

} // namespace qlr
