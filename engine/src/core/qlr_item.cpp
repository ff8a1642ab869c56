#include "core/qlr_item.h"

#include <cstring>

#include "core/qlr_serialize.h"

namespace qlr {

void Item::SetName(const char* name)
{
    if (name)
        m_Name = name;
    else
        m_Name.Empty();
}

void Item::Serialize(SerializeOutputAdapter& out)
{
    out.WriteReference(USERDATA_TAG, m_pUserData);
    out.WriteInt32(RefCount());
    out.WriteString(CStr(m_Name.cstr()));
}

void Item::Serialize(SerializeInputAdapter& in)
{
    m_pUserData = in.ReadReference(USERDATA_TAG);
    // The stored count is read past, not applied: the references that count
    // now are the ones held in this process, and a count taken over from a
    // file would keep the item alive (or free it) against its holders.
    in.ReadInt32();
    SetName(in.ReadString());
}

void Item::Swap(Item& other)
{
    void* data = m_pUserData;
    m_pUserData = other.m_pUserData;
    other.m_pUserData = data;

    BaseString<CStrTraits> name(m_Name);
    m_Name = other.m_Name;
    other.m_Name = name;
}

void ClassFactoryCollection::Register(ItemFactory& factory)
{
    IndexEntry entry;
    entry.factory = &factory;
    if (m_Index.Find(entry) >= 0)
        return;
    int position = m_List.Insert(&factory);
    if (position < 0)
        return;
    entry.position = static_cast<uint>(position);
    if (!m_Index.Insert(entry))
        m_List.RemoveAtSwap(static_cast<uint>(position)); // keep list and index in step
}

void ClassFactoryCollection::Unregister(ItemFactory& factory)
{
    IndexEntry key;
    key.factory = &factory;
    int at = m_Index.Find(key);
    if (at < 0)
        return;
    uint position = m_Index[static_cast<uint>(at)].position;
    uint last = m_List.Count() - 1;
    if (position != last) {
        ItemFactory* moved = m_List[last];
        m_List[position] = moved;
        IndexEntry movedKey;
        movedKey.factory = moved;
        int movedAt = m_Index.Find(movedKey);
        if (movedAt >= 0)
            m_Index[static_cast<uint>(movedAt)].position = position;
    }
    m_List.RemoveAt(last);
    m_Index.Remove(key);
}

BaseItem* ClassFactoryCollection::Create(CStr typeName) const
{
    const char* name = typeName.cstr();
    for (ItemFactory* factory : m_List) {
        const char* own = factory->GetTypeName();
        if (own == name || (own && name && std::strcmp(own, name) == 0))
            return factory->CreateItem();
    }
    return nullptr;
}

BaseItem* ClassFactoryCollection::Create(uint typeId) const
{
    for (ItemFactory* factory : m_List) {
        if (factory->GetTypeID() == typeId)
            return factory->CreateItem();
    }
    return nullptr;
}

} // namespace qlr
