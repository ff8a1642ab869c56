// An open file as the streams see it, and the plain operating-system file
// that stands in for the engine's file system until that exists.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

// The mode argument of every open operation (its low byte).
enum FileMode : uint { FILEMODE_READ = 1, FILEMODE_UPDATE = 2, FILEMODE_CREATE = 3 };

enum SeekMode { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1 };

class QLR_API VFile {
public:
    QLR_MEMORY_OPERATORS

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
    virtual bool IsEOF() { return GetPos() == GetLength(); }
    virtual ~VFile() = default;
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

// Opens a file of the operating system by its path (FILEMODE_READ,
// FILEMODE_UPDATE or FILEMODE_CREATE); null when that fails. Used where a
// name must be opened before the engine's file system exists.
QLR_API VFile* OpenPlainFile(const char* path, uint mode);

} // namespace qlr
