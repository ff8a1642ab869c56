#include "common/qlr_stream.h"

#include <cstdio>
#include <cstring>

#include "common/qlr_copybytes.h"

#include "common/qlr_memorybuffer.h"
#include "common/qlr_strings.h"

namespace qlr {

namespace {

int Smaller(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

COutputStream& COutputStream::operator<<(char c)
{
    Write(&c, 1);
    return *this;
}

COutputStream& COutputStream::operator<<(const char* text)
{
    if (text && *text)
        Write(text, static_cast<int>(std::strlen(text)));
    return *this;
}

COutputStream& COutputStream::operator<<(const BaseString<CStrTraits>& text)
{
    if (text.Length() > 0)
        Write(text.cstr(), static_cast<int>(text.Length()));
    return *this;
}

COutputStream& COutputStream::operator<<(CStr text)
{
    if (!text.IsEmpty())
        Write(text.cstr(), static_cast<int>(text.Length()));
    return *this;
}

int CInputStream::Skip(int count)
{
    int step = Smaller(count, GetSize());
    if (step > 0)
        Seek(GetCurrentPosition() + step);
    return count;
}

// Memory streams.

int CMemoryOutputStream::Seek(int position)
{
    m_pBuffer->Seek(position < 0 ? 0u : static_cast<uint>(position));
    return position;
}

int CMemoryOutputStream::GetCurrentPosition()
{
    return static_cast<int>(m_pBuffer->Tell());
}

int CMemoryOutputStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    uint before = m_pBuffer->Tell();
    m_pBuffer->Write(buffer, static_cast<uint>(count));
    // A buffer that cannot grow writes nothing.
    return static_cast<int>(m_pBuffer->Tell() - before);
}

int CMemoryInputStream::Seek(int position)
{
    m_pBuffer->Seek(position < 0 ? 0u : static_cast<uint>(position));
    return position;
}

int CMemoryInputStream::GetCurrentPosition()
{
    return static_cast<int>(m_pBuffer->Tell());
}

int CMemoryInputStream::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    return m_pBuffer->Read(buffer, static_cast<uint>(count));
}

int CMemoryInputStream::GetSize()
{
    return static_cast<int>(m_pBuffer->GetSize() - m_pBuffer->Tell());
}

int CMemoryInputStream::Skip(int count)
{
    int step = Smaller(count, static_cast<int>(m_pBuffer->GetSize()));
    if (step <= 0)
        return 0;
    uint target = m_pBuffer->Tell() + static_cast<uint>(step);
    m_pBuffer->Seek(target); // clamps to the size
    return step;
}

// Buffer stream.

int CBufferInputStream::Seek(int position)
{
    m_iPosition = position < 0 ? 0 : Smaller(position, m_iLength);
    return position;
}

void CBufferInputStream::Close()
{
    m_pBlock = nullptr;
    m_iPosition = 0;
    m_iLength = 0;
}

int CBufferInputStream::Read(void* buffer, int count)
{
    int n = Smaller(count, m_iLength - m_iPosition);
    if (n <= 0)
        return 0;
    CopyBytes(buffer, m_pBlock + m_iPosition, static_cast<uint>(n));
    m_iPosition += n;
    return n;
}

int CBufferInputStream::Skip(int count)
{
    int n = Smaller(count, m_iLength - m_iPosition);
    if (n <= 0)
        return 0;
    m_iPosition += n;
    return n;
}

int __vsprintf(char* buffer, const char* format, va_list args)
{
    return std::vsprintf(buffer, format, args);
}

} // namespace qlr
