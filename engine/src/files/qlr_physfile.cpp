#include "files/qlr_physfile.h"

#include <cstring>

#include "qlr_cachepage.h"

namespace qlr {

PhysFile::PhysFile(PageReader* reader, FileSystemDef* mount, const char* name, uint mode)
    : VFile(reader, reader->AllocHandle(mount, name, false, 0)), m_pReader(reader), m_iMode(mode), m_pMount(mount)
{
}

PhysFile::~PhysFile() = default;

bool PhysFile::Seek(int position, SeekMode mode)
{
    m_iPosition = mode == SEEK_FROM_CURRENT ? m_iPosition + position : position;
    return true;
}

int PhysFile::Read(void* buffer, int count)
{
    int n = Read(buffer, m_iPosition, count);
    m_iPosition += n;
    return n;
}

int PhysFile::FindPage(int offset, int hint) const
{
    if (hint >= 0 && static_cast<uint>(hint) < m_Pages.Count() && m_Pages[static_cast<uint>(hint)].key == offset)
        return hint;
    return m_Pages.Find(PageEntry(offset, nullptr));
}

void PhysFile::Preread(int offset, int index)
{
    const int size = PageCache::PAGE_SIZE;
    int pageOffset = offset - offset % size;
    for (int i = 1; i <= PageCache::READ_AHEAD_PAGES; ++i) {
        // Wide: the pages after the last one of a file near 2 GiB lie past
        // the range of an int.
        int64 wide = static_cast<int64>(pageOffset) + static_cast<int64>(i) * size;
        if (wide > m_iLength)
            break;
        int next = static_cast<int>(wide);
        if (FindPage(next, index + i) >= 0)
            continue;
        int rest = m_iLength - next;
        int at;
        CachePage* page = m_pReader->RequestPage(this, rest < size ? rest : size, next, &at);
        if (page)
            page->lock.store(0);
    }
}

int PhysFile::Read(void* buffer, int offset, int count)
{
    if (offset < 0 || count <= 0 || offset >= m_iLength)
        return 0;
    if (count > m_iLength - offset)
        count = m_iLength - offset;
    const int size = PageCache::PAGE_SIZE;
    auto* out = static_cast<uchar*>(buffer);
    int copied = 0;
    int end = offset + count;
    int index = -1;
    // The page offsets are wide: the page after the last one of a file near
    // 2 GiB starts past the range of an int.
    for (int64 wideOffset = offset - offset % size; wideOffset < end; wideOffset += size) {
        const int pageOffset = static_cast<int>(wideOffset);
        CachePage* page;
        {
            ScopedLock lock(m_pReader->GetPageCache().GetLock());
            index = FindPage(pageOffset, index + 1);
            if (index < 0) {
                int rest = m_iLength - pageOffset;
                page = m_pReader->RequestPage(this, rest < size ? rest : size, pageOffset, &index);
            } else {
                page = m_Pages[static_cast<uint>(index)].value;
                page->lock.exchange(1);
            }
            if (end >= wideOffset + size)
                Preread(pageOffset, index);
            // Read-ahead may have moved this page's place in the array.
            index = FindPage(pageOffset, index);
        }
        if (!page)
            break;
        if (page->request || page->error) {
            int error = m_pReader->WaitForData(this, page);
            if (error) {
                m_pReader->SetLastError(static_cast<FileError>(error));
                page->lock.store(0);
                break;
            }
        }
        int from = offset + copied - pageOffset;
        int take = end - (pageOffset + from);
        if (take > size - from)
            take = size - from;
        // Only the bytes that arrived: a short page ends the read.
        int available = page->bytes - from;
        if (available < take)
            take = available > 0 ? available : 0;
        std::memcpy(out + copied, page->data + from, static_cast<size_t>(take));
        copied += take;
        int expected = m_iLength - pageOffset < size ? m_iLength - pageOffset : size;
        bool shortPage = page->bytes < expected;
        page->lock.store(0);
        if (shortPage)
            break; // the file shrank or a read failed: what follows is not there
    }
    return copied;
}

bool PhysFile::AddCache(int offset, CachePage* page, int* index)
{
    if (!m_Pages.Insert(PageEntry(offset, page)))
        return false;
    if (index)
        *index = m_Pages.Find(PageEntry(offset, nullptr));
    return true;
}

void PhysFile::RemoveCache(CachePage* page)
{
    int i = m_Pages.Find(PageEntry(page->offset, nullptr));
    if (i >= 0 && m_Pages[static_cast<uint>(i)].value == page)
        m_Pages.RemoveAt(static_cast<uint>(i));
}

void PhysFile::AddRequest(OverlappedRequest* request)
{
    for (OverlappedRequest* r : m_Requests)
        if (r == request)
            return;
    m_Requests.Insert(request);
}

void PhysFile::RemoveRequest(OverlappedRequest* request)
{
    for (uint i = 0; i < m_Requests.Count(); ++i)
        if (m_Requests[i] == request) {
            m_Requests.RemoveAt(i);
            return;
        }
}

} // namespace qlr
