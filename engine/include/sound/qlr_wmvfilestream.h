// The byte stream a video stream reads its file through: reads and seeks
// over an engine file that it does not own.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class VFile;

class QLR_API WMVFileStream {
public:
    QLR_MEMORY_OPERATORS

    enum Origin : uint {
        ORIGIN_SET = 0,
        ORIGIN_CUR = 1,
        ORIGIN_END = 2,
    };

    void SetFile(VFile* file) { m_pFile = file; }
    VFile* GetFile() const { return m_pFile; }
    // The bytes read; 0 without a file.
    uint Read(void* buffer, uint count);
    // False for an unknown origin, a position before the start or past the
    // end, or no file; newPosition receives the file's position.
    bool Seek(long long offset, Origin origin, uint* newPosition);
    // The file's length; false without a file or when the file cannot tell.
    bool Stat(uint& length) const;

private:
    VFile* m_pFile = nullptr;
};

} // namespace qlr
