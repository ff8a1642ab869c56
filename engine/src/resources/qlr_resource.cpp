#include "resources/qlr_resource.h"

#include "files/qlr_filesystem.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

std::atomic<int> ResourceRef::m_iCurrentFrame{0};

namespace {

void FreeFileHandle(int handle)
{
    if (handle != -1) {
        if (FileSystem* fs = GetFileSystem())
            fs->FreeHandle(handle);
    }
}

} // namespace

ResourceRef::ResourceRef(const ResourceRef& other)
    : m_pManager(other.m_pManager), m_iLastTouchFrame(other.m_iLastTouchFrame.load()),
      m_iTouchValue(other.m_iTouchValue), m_iPriority(other.m_iPriority)
{
    // A copy neither shares the file handle nor the pending request.
}

ResourceRef& ResourceRef::operator=(const ResourceRef& other)
{
    m_pManager = other.m_pManager;
    m_iLastTouchFrame.store(other.m_iLastTouchFrame.load());
    m_iTouchValue = other.m_iTouchValue;
    m_iPriority = other.m_iPriority;
    return *this;
}

ResourceRef::~ResourceRef()
{
    FreeFileHandle(m_iFileHandle);
}

void ResourceRef::_Touch(uint value)
{
    m_iLastTouchFrame.store(m_iCurrentFrame.load());
    m_iTouchValue = value;
    if (m_pLoading && m_pManager)
        m_pLoading->m_iTouchFrame.exchange(m_pManager->GetFrame());
}

void ResourceRef::Touch(uint value)
{
    if (m_iLastTouchFrame.load() != m_iCurrentFrame.load())
        _Touch(value);
    else if (value != 0 && value > m_iTouchValue)
        m_iTouchValue = value;
}

uint ResourceRef::GetAge() const
{
    int expected = 0;
    int last = m_iLastTouchFrame.load();
    const_cast<std::atomic<int>&>(m_iLastTouchFrame).compare_exchange_strong(expected, 0);
    uint current = static_cast<uint>(m_iCurrentFrame.load());
    uint touched = static_cast<uint>(last);
    if (touched > current)
        return 0xFFFFFFFFu - touched + current;
    return current - touched;
}

void ResourceRef::SetFileHandle(int handle)
{
    if (handle == m_iFileHandle)
        return;
    FreeFileHandle(m_iFileHandle);
    m_iFileHandle = handle;
}

LoadResource::LoadResource(ResourceRef* resource) : m_pResource(resource)
{
    if (resource) {
        resource->SetPendingRequest(this);
        int handle = resource->GetFileHandle();
        FileSystem* fs = GetFileSystem();
        if (handle != -1 && fs) {
            int ordinal = fs->GetOrdinalNumberFromHandle(handle);
            m_iOrdinal = ordinal > 0 ? static_cast<uint>(ordinal) : 0;
        }
    }
}

int64 LoadResource::GetSortValue(uint frame) const
{
    int age = static_cast<int>(frame - static_cast<uint>(m_iTouchFrame.load()));
    // A touch after the frame read counts as this frame.
    int64 recency = 0x7FFF - (age < 0 ? 0 : (age < 0x7FFF ? age : 0x7FFF));
    int priority = m_iPriority < -1000 ? -1000 : (m_iPriority > 1000 ? 1000 : m_iPriority);
    int64 rank = 1000 - priority;
    return (recency * 4096 + rank) * (int64(1) << 35) + m_iOrdinal;
}

} // namespace qlr
