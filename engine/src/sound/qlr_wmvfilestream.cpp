#include "sound/qlr_wmvfilestream.h"

#include "files/qlr_vfile.h"

namespace qlr {

uint WMVFileStream::Read(void* buffer, uint count)
{
    if (!m_pFile || !buffer || count > 0x7FFFFFFFu)
        return 0;
    const int read = m_pFile->Read(buffer, static_cast<int>(count));
    return read > 0 ? static_cast<uint>(read) : 0;
}

bool WMVFileStream::Seek(long long offset, Origin origin, uint* newPosition)
{
    uint length = 0;
    if (!Stat(length))
        return false;
    long long target;
    switch (origin) {
    case ORIGIN_SET:
        target = offset;
        break;
    case ORIGIN_CUR:
        target = static_cast<long long>(m_pFile->GetPos()) + offset;
        break;
    case ORIGIN_END:
        target = static_cast<long long>(length) + offset;
        break;
    default:
        return false;
    }
    if (target < 0 || target > static_cast<long long>(length))
        return false;
    if (!m_pFile->Seek(static_cast<int>(target), SEEK_FROM_START))
        return false;
    if (newPosition)
        *newPosition = static_cast<uint>(m_pFile->GetPos());
    return true;
}

bool WMVFileStream::Stat(uint& length) const
{
    if (!m_pFile)
        return false;
    const int size = m_pFile->GetLength();
    if (size < 0)
        return false;
    length = static_cast<uint>(size);
    return true;
}

} // namespace qlr
