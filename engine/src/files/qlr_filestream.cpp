#include "files/qlr_filestream.h"

#include "files/qlr_vfile.h"

namespace qlr {

// File streams.

CFileOutputStream::CFileOutputStream(const char* name) : m_pFile(OpenPlainFile(name, FILEMODE_CREATE)) {}

bool CFileOutputStream::Open(const char* name)
{
    if (m_pFile)
        return false;
    m_pFile = OpenPlainFile(name, FILEMODE_CREATE);
    m_bKeepOpen = false;
    return m_pFile != nullptr;
}

int CFileOutputStream::Seek(int position)
{
    m_pFile->Seek(position, SEEK_FROM_START);
    return position;
}

int CFileOutputStream::GetCurrentPosition()
{
    return m_pFile->GetPos();
}

void CFileOutputStream::Close()
{
    if (m_pFile && !m_bKeepOpen)
        m_pFile->Close();
    m_pFile = nullptr;
}

int CFileOutputStream::Write(const void* buffer, int count)
{
    return m_pFile->Write(buffer, count);
}

CFileInputStream::CFileInputStream(const char* name) : m_pFile(OpenPlainFile(name, FILEMODE_READ)) {}

int CFileInputStream::Seek(int position)
{
    m_pFile->Seek(position, SEEK_FROM_START);
    return position;
}

int CFileInputStream::GetCurrentPosition()
{
    return m_pFile->GetPos();
}

void CFileInputStream::Close()
{
    if (m_pFile && !m_bKeepOpen)
        m_pFile->Close();
    m_pFile = nullptr;
}

int CFileInputStream::Read(void* buffer, int count)
{
    return m_pFile->Read(buffer, count);
}

int CFileInputStream::GetSize()
{
    return m_pFile->GetLength() - m_pFile->GetPos();
}

int CFileInputStream::Skip(int count)
{
    int remaining = GetSize();
    int step = count < remaining ? count : remaining;
    if (step <= 0)
        return 0;
    m_pFile->Seek(step, SEEK_FROM_CURRENT);
    return step;
}

} // namespace qlr
