// Streams over files of the virtual file system: opened by name or over a
// file the caller holds (kept open or closed with the stream).
#pragma once
#include "common/qlr_stream.h"

namespace qlr {

class VFile;

class QLR_API CFileOutputStream : public COutputStream {
public:
    CFileOutputStream() = default;
    // Creates (or empties) the named file.
    explicit CFileOutputStream(const char* name);
    CFileOutputStream(VFile* file, bool keepOpen) : m_pFile(file), m_bKeepOpen(keepOpen) {}
    ~CFileOutputStream() override { Close(); }
    // A copy shares the file; only one of the copies may close it.
    CFileOutputStream(const CFileOutputStream&) = default;
    CFileOutputStream& operator=(const CFileOutputStream&) = default;

    // On a stream that holds no file: creates the named file.
    bool Open(const char* name);

    bool IsOpen() const override { return m_pFile != nullptr; }
    int Seek(int position) override;
    int GetCurrentPosition() override;
    void Close() override;
    int Write(const void* buffer, int count) override;

    VFile* GetFile() const { return m_pFile; }

private:
    VFile* m_pFile = nullptr;
    bool m_bKeepOpen = false;
};

class QLR_API CFileInputStream : public CInputStream {
public:
    CFileInputStream() = default;
    // Opens the named file for reading and owns it.
    explicit CFileInputStream(const char* name);
    CFileInputStream(VFile* file, bool keepOpen) : m_pFile(file), m_bKeepOpen(keepOpen) {}
    ~CFileInputStream() override { Close(); }
    // A copy shares the file; only one of the copies may close it.
    CFileInputStream(const CFileInputStream&) = default;
    CFileInputStream& operator=(const CFileInputStream&) = default;

    bool IsOpen() const override { return m_pFile != nullptr; }
    int Seek(int position) override;
    int GetCurrentPosition() override;
    void Close() override;
    int Read(void* buffer, int count) override;
    int GetSize() override;
    // Answers the bytes passed over.
    int Skip(int count) override;

    VFile* GetFile() const { return m_pFile; }

private:
    VFile* m_pFile = nullptr;
    bool m_bKeepOpen = false;
};

} // namespace qlr
