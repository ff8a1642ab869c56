#include "core/qlr_serialize.h"

#include <cstring>
#include <typeinfo>

#include "common/qlr_endian.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "common/qlr_stream.h"

namespace qlr {

namespace {

char g_TypeTexts[5][5];
int g_iTypeText = 0;

char g_StringBuffer[SerializeInputAdapter::STRING_BUFFER];
wchar g_UnicodeBuffer[SerializeInputAdapter::STRING_BUFFER];

uint SwapBytes(uint v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void EncodeHeader(const SerializeAdapter::Header& h, uchar* out)
{
    StoreLE32(out + 0, SwapBytes(h.type));
    StoreLE32(out + 4, h.version);
    StoreLE32(out + 8, h.stringsOffset);
    StoreLE32(out + 12, h.stringsSize);
    StoreLE32(out + 16, h.tocOffset);
    StoreLE32(out + 20, h.tocSize);
    std::memcpy(out + 24, h.description, SerializeAdapter::DESCRIPTION_SIZE);
}

void DecodeHeader(const uchar* in, SerializeAdapter::Header& h)
{
    h.type = SwapBytes(LoadLE32(in + 0));
    h.version = LoadLE32(in + 4);
    h.stringsOffset = LoadLE32(in + 8);
    h.stringsSize = LoadLE32(in + 12);
    h.tocOffset = LoadLE32(in + 16);
    h.tocSize = LoadLE32(in + 20);
    std::memcpy(h.description, in + 24, SerializeAdapter::DESCRIPTION_SIZE);
    h.description[SerializeAdapter::DESCRIPTION_SIZE - 1] = 0;
}

// The registered class names; guarded, since registration may happen from
// any module's start-up.
struct FactoryEntry {
    BaseString<CStrTraits> name;
    SerializeFactory::CreateFn create;
    QLR_RELOCATABLE
};
constinit plat::ProcessCriticalSection g_FactoryLock;
Array<FactoryEntry>* g_pFactory = nullptr;

int FindFactoryEntry(const char* name)
{
    if (!g_pFactory || !name)
        return -1;
    for (uint i = 0; i < g_pFactory->Count(); ++i)
        if ((*g_pFactory)[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

const char* TypeCodeText(uint type)
{
    char* text = g_TypeTexts[g_iTypeText];
    g_iTypeText = (g_iTypeText + 1) % 5;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(type >> (8 * i));
        text[i] = c ? c : ' ';
    }
    text[4] = 0;
    return text;
}

// ---------------------------------------------------------------------------

bool SerializeFactory::Register(const char* className, CreateFn create)
{
    if (!className || !*className || !create)
        return false;
    ScopedLock lock(g_FactoryLock.Get());
    if (!g_pFactory) {
        // The table is built only in memory the manager gave.
        void* block = MemoryManager::Alloc(sizeof(Array<FactoryEntry>));
        if (!block)
            return false;
        g_pFactory = new (block) Array<FactoryEntry>();
    }
    int i = FindFactoryEntry(className);
    if (i >= 0) {
        (*g_pFactory)[static_cast<uint>(i)].create = create;
        return true;
    }
    FactoryEntry entry;
    entry.name = className;
    entry.create = create;
    return g_pFactory->Insert(entry) >= 0;
}

void SerializeFactory::Unregister(const char* className)
{
    ScopedLock lock(g_FactoryLock.Get());
    int i = FindFactoryEntry(className);
    if (i >= 0)
        g_pFactory->RemoveAt(static_cast<uint>(i));
}

SerializeFactory::CreateFn SerializeFactory::Find(const char* className)
{
    ScopedLock lock(g_FactoryLock.Get());
    int i = FindFactoryEntry(className);
    return i >= 0 ? (*g_pFactory)[static_cast<uint>(i)].create : nullptr;
}

void* SerializeFactory::Create(const char* className, uint type)
{
    CreateFn create = Find(className);
    return create ? create(type, className) : nullptr;
}

void SerializeFactory::Clear()
{
    ScopedLock lock(g_FactoryLock.Get());
    if (g_pFactory) {
        g_pFactory->~Array<FactoryEntry>();
        MemoryManager::Free(g_pFactory);
        g_pFactory = nullptr;
    }
}

// ---------------------------------------------------------------------------

const char* SerializeAdapter::GetString(int index) const
{
    if (index < 0 || static_cast<uint>(index) >= m_Strings.Count())
        return nullptr;
    return m_Strings[static_cast<uint>(index)];
}

const char* SerializeAdapter::GetTypeName(int index) const
{
    const char* name = GetString(index);
    return name ? name : "NULL";
}

int SerializeAdapter::FindTOCItemIndex(uint address) const
{
    if (m_bDenseKeys && address) {
        const uint at = address - 1;
        return at < m_KeyIndex.Count() ? m_KeyIndex[at] : -1;
    }
    int index;
    return m_AddressMap.Find(address, index) ? index : -1;
}

SerializeAdapter::TOCItem* SerializeAdapter::FindTOCItem(uint address)
{
    int i = FindTOCItemIndex(address);
    return i < 0 ? nullptr : &m_TOC[static_cast<uint>(i)];
}

bool SerializeAdapter::IsStored(uint address) const
{
    int i = FindTOCItemIndex(address);
    return i >= 0 && m_TOC[static_cast<uint>(i)].stored;
}

// ---------------------------------------------------------------------------
// Writing.

SerializeOutputAdapter::SerializeOutputAdapter(uint type, ushort major, ushort minor, COutputStream* stream)
    : m_pStream(stream), m_pMemory(dynamic_cast<CMemoryOutputStream*>(stream))
{
    m_bDenseKeys = true;
    m_Header.type = type;
    m_Header.version = static_cast<uint>(major) << 16 | minor;
    WriteHeader();
}

void SerializeOutputAdapter::WriteHeader()
{
    uchar bytes[HEADER_SIZE];
    EncodeHeader(m_Header, bytes);
    Put(bytes, HEADER_SIZE);
}

void SerializeOutputAdapter::SetDescription(const char* text)
{
    std::memset(m_Header.description, 0, sizeof m_Header.description);
    if (text)
        std::strncpy(m_Header.description, text, DESCRIPTION_SIZE - 1);
}

void SerializeOutputAdapter::PutStream(const void* data, uint size)
{
    if (!size)
        return;
    if (!m_pStream || m_pStream->Write(data, static_cast<int>(size)) != static_cast<int>(size))
        m_bWriteError = true;
}

uint SerializeOutputAdapter::GetKey(const void* address)
{
    if (!address)
        return 0;
    const auto at = reinterpret_cast<uintptr_t>(address);
    // Most addresses are new when asked for: the next key is entered at
    // once, and only a refused entry asks whether the address has one.
    uint key = m_iNextKey;
    if (m_Keys.Insert(at, key)) {
        ++m_iNextKey;
        return key;
    }
    if (m_Keys.Find(at, key))
        return key;
    // Without its entry the address would get another key next time.
    m_bWriteError = true;
    return m_iNextKey++;
}

int SerializeOutputAdapter::AddObjectReference(uint type, const void* address)
{
    uint key = GetKey(address);
    int i = FindTOCItemIndex(key);
    if (i >= 0)
        return i;
    TOCItem item{type, -1, key, 0, 0, 0};
    i = m_TOC.Insert(item);
    // The key list reaches up to the key (keys given to pointers alone have
    // no item); key 0, a null address, goes in the map.
    while (key && m_KeyIndex.Count() < key)
        if (m_KeyIndex.Insert(-1) < 0)
            break;
    if (i < 0 || (key ? m_KeyIndex.Count() < key : !m_AddressMap.Insert(key, i)))
        m_bWriteError = true;
    else if (key)
        m_KeyIndex[key - 1] = i;
    return i;
}

int SerializeOutputAdapter::AddString(const char* text)
{
    if (!text)
        return -1;
    const auto at = reinterpret_cast<uintptr_t>(text);
    int index;
    if (m_StringMap.Find(at, index))
        return index;
    index = static_cast<int>(m_Strings.Count());
    if (m_Strings.Insert(text) < 0) {
        m_bWriteError = true;
        return -1;
    }
    if (!m_StringMap.Insert(at, index))
        m_bWriteError = true;
    return index;
}

const void* SerializeOutputAdapter::BeginObject(uint type, const char* className, const void* address)
{
    int level = m_iBegun++;
    if (!address || m_iDepth >= MAX_OPEN)
        return address;
    int i = AddObjectReference(type, address);
    if (i < 0)
        return address;
    TOCItem& item = m_TOC[static_cast<uint>(i)];
    // The table gives the type the object is stored under, whatever it was
    // first referenced as: the reader creates and restores by that type, and
    // a record filed under a reference's type would not be read back.
    item.type = type;
    item.name = AddString(className);
    item.stored = 1;
    item.offset = Position();
    if (m_Stored.Insert(i) < 0)
        m_bWriteError = true;
    m_StackLevel[m_iDepth] = level;
    m_Stack[m_iDepth++] = i;
    PutTaggedUInt32(SwapBytes(type));
    return address;
}

void SerializeOutputAdapter::EndObject()
{
    if (m_iBegun <= 0)
        return;
    int level = --m_iBegun;
    // An object that BeginObject refused has nothing open to close.
    if (m_iDepth <= 0 || m_StackLevel[m_iDepth - 1] != level)
        return;
    TOCItem& item = m_TOC[static_cast<uint>(m_Stack[--m_iDepth])];
    item.size = Position() - item.offset;
}

bool SerializeOutputAdapter::Close()
{
    for (const TOCItem& item : m_TOC)
        if (!item.stored)
            LogSeamF(0, "Object is not stored. Pointer %x, type '%s', class %s", item.address,
                     TypeCodeText(item.type), GetTypeName(item.name));
    if (!m_pStream) {
        m_bWriteError = true;
        return false;
    }

    m_Header.tocOffset = Position();
    PutTaggedUInt32(m_Stored.Count());
    // The items go a run at a time, each run made in one pass.
    constexpr uint kRun = 64;
    for (uint first = 0; first < m_Stored.Count(); first += kRun) {
        const uint n = m_Stored.Count() - first < kRun ? m_Stored.Count() - first : kRun;
        PutFilled<kRun * TOC_ITEM_SIZE>(n * TOC_ITEM_SIZE, [&](uchar* bytes) {
            for (uint k = 0; k < n; ++k, bytes += TOC_ITEM_SIZE) {
                const TOCItem& item = m_TOC[static_cast<uint>(m_Stored[first + k])];
                bytes[0] = ST_UINT32;
                PutLE32(bytes + 1, SwapBytes(item.type));
                bytes[5] = ST_UINT32;
                PutLE32(bytes + 6, static_cast<uint>(item.name));
                bytes[10] = ST_POINTER;
                bytes[11] = ST_UINT32;
                PutLE32(bytes + 12, item.address);
                bytes[16] = ST_UINT32;
                PutLE32(bytes + 17, item.offset);
                bytes[21] = ST_UINT32;
                PutLE32(bytes + 22, item.size);
            }
        });
    }
    m_Header.stringsOffset = Position();
    m_Header.tocSize = m_Header.stringsOffset - m_Header.tocOffset;
    for (const char* text : m_Strings)
        Put(text, qlr::strlen(text) + 1);
    uint end = Position();
    m_Header.stringsSize = end - m_Header.stringsOffset;
    m_pStream->Seek(0);
    WriteHeader();
    m_pStream->Seek(static_cast<int>(end));
    return !m_bWriteError;
}

void SerializeOutputAdapter::WriteString(CStr text)
{
    if (text.IsNull()) {
        PutTwiceTagged(ST_STRING, NONE);
        return;
    }
    if (m_pStatic) {
        const char* pooled = m_pStatic->IsAllocated(text.cstr()) ? text.cstr() : m_pStatic->FindString(text.cstr());
        if (pooled) {
            int index = AddString(pooled);
            if (index >= 0) {
                PutTwiceTagged(ST_STRING, static_cast<uint>(index) | POOLED);
                return;
            }
        }
    }
    uint n = text.Length();
    PutTwiceTagged(ST_STRING, n);
    Put(text.cstr(), n);
}

void SerializeOutputAdapter::WriteDString(const BaseString<CStrTraits>& text)
{
    PutTwiceTagged(ST_STRING, text.Length());
    Put(text.cstr(), text.Length());
}

void SerializeOutputAdapter::WriteUnicodeString(const wchar* text)
{
    if (!text) {
        PutTwiceTagged(ST_UNICODESTRING, NONE);
        return;
    }
    uint n = estrlen(text);
    PutTwiceTagged(ST_UNICODESTRING, n);
    // The units little-endian, a chunk at a time.
    uchar chunk[256];
    for (uint i = 0; i < n;) {
        uint units = n - i < sizeof chunk / 2 ? n - i : sizeof chunk / 2;
        for (uint k = 0; k < units; ++k)
            StoreLE16(chunk + 2 * k, static_cast<ushort>(text[i + k]));
        Put(chunk, 2 * units);
        i += units;
    }
}

void SerializeOutputAdapter::WritePointer(const void* pointer)
{
    PutTwiceTagged(ST_POINTER, GetKey(pointer));
}

namespace {

// count floats, each behind the float tag, as count WriteFloat calls make
// them. The values and the count are the function's own: no store into the
// output can change them, so they stay in registers.
void PutTaggedFloats(uchar* at, const float* values, uint count)
{
    uint i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four tagged values are twenty bytes, made as two eight-byte words
        // and one four-byte word: T f0 f0 f0 f0 T f1 f1 | f1 f1 T f2 f2 f2
        // f2 T | f3 f3 f3 f3.
        constexpr uint64 T = ST_FLOAT;
        for (; i + 4 <= count; i += 4, at += 20) {
            uint f[4];
            __builtin_memcpy(f, values + i, sizeof f);
            const uint64 w0 = T | uint64(f[0]) << 8 | T << 40 | uint64(f[1]) << 48;
            const uint64 w1 = uint64(f[1] >> 16) | T << 16 | uint64(f[2]) << 24 | T << 56;
            __builtin_memcpy(at, &w0, 8);
            __builtin_memcpy(at + 8, &w1, 8);
            __builtin_memcpy(at + 16, &f[3], 4);
        }
    }
    for (; i < count; ++i, at += 5) {
        at[0] = ST_FLOAT;
        PutLE32(at + 1, __builtin_bit_cast(uint, values[i]));
    }
}

} // namespace

void SerializeOutputAdapter::WriteFloats(const float* values, uint count)
{
    // A run at a time: into a memory stream's buffer each run is made in
    // place after one bounds check.
    constexpr uint kRun = 64;
    constexpr uint kBytes = 5;
    while (count) {
        const uint n = count < kRun ? count : kRun;
        PutFilled<kRun * kBytes>(n * kBytes, [values, n](uchar* at) { PutTaggedFloats(at, values, n); });
        values += n;
        count -= n;
    }
}

void SerializeOutputAdapter::WriteReference(uint type, const void* address)
{
    uint key = GetKey(address);
    PutTwiceTagged(ST_REFERENCE, key);
    if (!address)
        return;
    TOCItem* item = FindTOCItem(key);
    if (!item)
        AddObjectReference(type, address);
    else if (item->type == 0)
        item->type = type;
}

namespace {

// Copies a short run of bytes (1 to 64) without a call: two pieces of a
// fixed size that meet or overlap in the middle.
void CopyShort(uchar* to, const uchar* from, uint size)
{
    if (size >= 32) {
        __builtin_memcpy(to, from, 32);
        __builtin_memcpy(to + size - 32, from + size - 32, 32);
    } else if (size >= 16) {
        __builtin_memcpy(to, from, 16);
        __builtin_memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
        __builtin_memcpy(to, from, 8);
        __builtin_memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        __builtin_memcpy(to, from, 4);
        __builtin_memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (uint i = 0; i < size; ++i)
            to[i] = from[i];
    }
}

} // namespace

void SerializeOutputAdapter::WriteData(const void* data, uint size)
{
    // The runs of values that records gather on the stack are short.
    if (size && size <= 64) {
        if (uchar* at = Room(size)) {
            CopyShort(at, static_cast<const uchar*>(data), size);
            return;
        }
    }
    Put(data, size);
}

void SerializeOutputAdapter::WriteValidator(uchar value)
{
    Put(&value, 1);
}

// ---------------------------------------------------------------------------
// Reading.

SerializeInputAdapter::SerializeInputAdapter(uint type, ushort major, ushort minor, CInputStream* stream,
                                             StaticBuffer* pool)
    : m_pStream(stream), m_pStatic(pool)
{
    if (stream && typeid(*stream) == typeid(CBufferInputStream))
        m_pBlockStream = static_cast<CBufferInputStream*>(stream);
    else if (stream && typeid(*stream) == typeid(CMemoryInputStream))
        m_pMemoryStream = static_cast<CMemoryInputStream*>(stream);
    if (!stream || !stream->IsOpen() || !pool)
        return;
    int size = stream->GetSize();
    m_iStreamSize = size > 0 ? static_cast<uint>(size) : 0;
    uchar bytes[HEADER_SIZE];
    if (m_iStreamSize < HEADER_SIZE || stream->Read(bytes, HEADER_SIZE) != static_cast<int>(HEADER_SIZE))
        return;
    Header header;
    DecodeHeader(bytes, header);
    uint version = static_cast<uint>(major) << 16 | minor;
    if (header.type != type || header.version != version || header.tocOffset == 0)
        return;
    m_Header = header;
    if (!ReadTableOfContents())
        return;
    uint afterTOC = static_cast<uint>(m_pStream->GetCurrentPosition());
    if (!ReadStringTable(afterTOC))
        return;
    m_bValid = true;
    m_bReadError = false;
    m_pStream->Seek(static_cast<int>(HEADER_SIZE));
}

bool SerializeInputAdapter::ReadTableOfContents()
{
    uint tocOffset = m_Header.tocOffset;
    if (tocOffset < HEADER_SIZE || tocOffset >= m_iStreamSize)
        return false;
    m_pStream->Seek(static_cast<int>(tocOffset));
    uint count = GetTaggedUInt32();
    // Every item takes 26 bytes: a count that the stream cannot hold is a
    // damaged file, not an allocation request.
    uint remaining = m_iStreamSize - tocOffset - 5;
    if (m_bReadError || count > MAX_OBJECTS || count > remaining / TOC_ITEM_SIZE)
        return false;
    // All the room first: a table that could not grow half-way would lose
    // objects or references without a word.
    if (!m_TOC.SetCapacity(count) || !m_Objects.SetCapacity(count))
        return false;
    uint highest = 0;
    for (uint i = 0; i < count; ++i) {
        TOCItem item{};
        if (const uchar* bytes = TakeInPlace(TOC_ITEM_SIZE)) {
            // The whole item in memory: its five values at their places.
            item.type = SwapBytes(LoadLE32(bytes + 1));
            item.name = static_cast<int>(LoadLE32(bytes + 6));
            item.address = LoadLE32(bytes + 12);
            item.offset = LoadLE32(bytes + 17);
            item.size = LoadLE32(bytes + 22);
        } else {
            item.type = SwapBytes(GetTaggedUInt32());
            item.name = static_cast<int>(GetTaggedUInt32());
            SkipTag();
            item.address = GetTaggedUInt32();
            item.offset = GetTaggedUInt32();
            item.size = GetTaggedUInt32();
        }
        item.stored = 1;
        if (m_bReadError || item.offset >= m_iStreamSize || item.size >= m_iStreamSize ||
            item.size > m_iStreamSize - item.offset || item.offset < HEADER_SIZE)
            return false;
        m_TOC.Insert(item);
        m_Objects.Insert(nullptr);
        if (item.address > highest)
            highest = item.address;
    }
    return IndexAddresses(highest);
}

bool SerializeInputAdapter::IndexAddresses(uint highest)
{
    const uint count = m_TOC.Count();
    // Keys as this writer gives them (1, 2, 3... with few gaps) are found
    // by position; other addresses (pointer values an older writer stored)
    // through the map. A list memory refused leaves the map to do it all.
    bool dense = highest <= 2 * count + 64 && m_KeyIndex.SetCapacity(highest);
    for (uint k = 0; dense && k < highest; ++k)
        m_KeyIndex.Insert(-1);
    m_bDenseKeys = dense;
    for (uint i = 0; i < count; ++i) {
        const uint address = m_TOC[i].address;
        // A duplicate address keeps its first item.
        if (dense && address) {
            if (m_KeyIndex[address - 1] < 0)
                m_KeyIndex[address - 1] = static_cast<int>(i);
            continue;
        }
        // An address the map had no room for would lose its references.
        if (!m_AddressMap.Insert(address, static_cast<int>(i)) && !m_AddressMap.FindEntry(address))
            return false;
    }
    return true;
}

bool SerializeInputAdapter::ReadStringTable(uint offset)
{
    uint size = m_Header.stringsSize;
    if (size > MAX_STRING_TABLE || offset > m_iStreamSize || size > m_iStreamSize - offset)
        return false;
    if (size == 0)
        return true;
    char* block = static_cast<char*>(MemoryManager::Alloc(size));
    if (!block)
        return false;
    bool ok = Get(block, size);
    // The list takes exactly the table's strings: one at every zero, and a
    // last one that runs to the table's end.
    uint strings = 0;
    for (uint i = 0; ok && i < size; ++i)
        strings += block[i] == 0 || i + 1 == size ? 1u : 0u;
    ok = ok && m_Strings.SetCapacity(m_Strings.Count() + strings);
    for (uint start = 0; ok && start < size;) {
        uint end = start;
        while (end < size && block[end])
            ++end;
        const char* pooled = m_pStatic->AddString(block + start, end - start);
        if (!pooled || m_Strings.Insert(pooled) < 0)
            ok = false;
        start = end + 1;
    }
    MemoryManager::Free(block);
    return ok;
}

void* SerializeInputAdapter::UserPointerCallback(void*, uint, const char*, void* pointer)
{
    return pointer;
}

bool SerializeInputAdapter::CreateAllObjects()
{
    if (!m_bValid)
        return false;
    // The class table is asked once per class name, not once per object: per
    // string index 0 (not asked yet), 1 (registered) or 2 (not).
    Array<uchar> known;
    const bool remember = known.SetCapacity(m_Strings.Count());
    for (uint i = 0; remember && i < m_Strings.Count(); ++i)
        known.Insert(0);
    for (uint i = 0; i < m_TOC.Count(); ++i) {
        const TOCItem& item = m_TOC[i];
        if (!item.stored)
            continue;
        const char* className = GetString(item.name);
        // An index past the string list is damage: the owner gets no name.
        if (item.name != -1 && !className)
            m_bReadError = true;
        bool registered = true;
        if (className) {
            uchar* verdict = remember ? &known[static_cast<uint>(item.name)] : nullptr;
            if (verdict && *verdict) {
                registered = *verdict == 1;
            } else {
                registered = SerializeFactory::IsRegistered(className);
                if (verdict)
                    *verdict = registered ? 1 : 2;
            }
        }
        // A class the program does not make is not damage: its object alone
        // is passed over (references to it read as null), the others are
        // made and read as ever.
        if (!registered) {
            LogSeamF(4, "SerializeInputAdapter::CreateAllObjects - Unregistered class '%s'. Type '%s'", className,
                     TypeCodeText(item.type));
            continue;
        }
        if (void* object = CreateObject(item.address, item.type, className))
            m_Objects[i] = object;
    }
    return true;
}

bool SerializeInputAdapter::RestoreAllObjects()
{
    if (!m_bValid)
        return false;
    m_pStream->Seek(static_cast<int>(HEADER_SIZE));
    for (uint i = 0; i < m_TOC.Count(); ++i) {
        const TOCItem& item = m_TOC[i];
        if (!item.stored)
            continue;
        m_pStream->Seek(static_cast<int>(item.offset));
        SetCurrentObject(i);
        // The object header: its tag and type code.
        if (!TakeInPlace(5)) {
            SkipTag();
            GetUInt32();
        }
        RestoreObject(m_Objects[i], item.type, GetString(item.name));
    }
    return true;
}

void SerializeInputAdapter::PassNestedObjects()
{
    uint n = m_TOC.Count();
    if (m_iCurrent < 0 || n == 0 || static_cast<uint>(m_iCurrent) >= n - 1)
        return;
    uint c = static_cast<uint>(m_iCurrent);
    uint start = StreamPosition();
    uint position = start;
    while (c < n - 1 && position >= m_TOC[c + 1].offset) {
        ++c;
        position += m_TOC[c].size;
        while (c < n - 1 && position >= m_TOC[c + 1].offset + m_TOC[c + 1].size)
            ++c;
    }
    SetCurrentObject(c);
    if (position != start)
        m_pStream->Seek(static_cast<int>(position));
}

bool SerializeInputAdapter::Get(void* data, uint size)
{
    if (!size)
        return true;
    if (const uchar* bytes = TakeInPlace(size)) {
        std::memcpy(data, bytes, size);
        return true;
    }
    int got = m_pStream ? m_pStream->Read(data, static_cast<int>(size)) : 0;
    if (got == static_cast<int>(size))
        return true;
    std::memset(data, 0, size);
    m_bReadError = true;
    return false;
}

int SerializeInputAdapter::PeekTag()
{
    AdjustPosition();
    if (!m_pStream)
        return -1;
    const int position = m_pStream->GetCurrentPosition();
    uchar tag;
    if (m_pStream->Read(&tag, 1) != 1) {
        m_pStream->Seek(position);
        return -1;
    }
    m_pStream->Seek(position);
    return tag;
}

bool SerializeInputAdapter::GetTagged(void* data, uint size)
{
    uchar bytes[9];
    const uint total = size + 1;
    const int got = m_pStream ? m_pStream->Read(bytes, static_cast<int>(total)) : 0;
    if (got == static_cast<int>(total)) {
        std::memcpy(data, bytes + 1, size);
        return true;
    }
    std::memset(data, 0, size);
    m_bReadError = true;
    return false;
}

void SerializeInputAdapter::SkipTag()
{
    uchar tag;
    Get(&tag, 1);
}

uint SerializeInputAdapter::GetUInt32()
{
    uchar bytes[4];
    Get(bytes, 4);
    return LoadLE32(bytes);
}

void SerializeInputAdapter::Seek(int distance)
{
    int position = m_pStream->GetCurrentPosition() + distance;
    if (position < 0 || static_cast<uint>(position) > m_iStreamSize) {
        m_bReadError = true;
        position = position < 0 ? 0 : static_cast<int>(m_iStreamSize);
    }
    m_pStream->Seek(position);
}

void* SerializeInputAdapter::GetObject(int index) const
{
    if (index < 0 || static_cast<uint>(index) >= m_Objects.Count())
        return nullptr;
    return m_Objects[static_cast<uint>(index)];
}

void SerializeInputAdapter::SetObjectPointer(int index, void* object)
{
    if (index >= 0 && static_cast<uint>(index) < m_Objects.Count())
        m_Objects[static_cast<uint>(index)] = object;
}

void SerializeInputAdapter::ReplaceInstancePointer(uint address, void* object)
{
    SetObjectPointer(FindTOCItemIndex(address), object);
}

void* SerializeInputAdapter::GetInstancePointer()
{
    AdjustPosition();
    uint address = GetTaggedUInt32();
    if (!address)
        return nullptr;
    return GetObject(FindTOCItemIndex(address));
}

bool SerializeInputAdapter::CheckEnd(int index)
{
    uint n = m_TOC.Count();
    if (index < 0 || static_cast<uint>(index) >= n)
        return false;
    uint c = static_cast<uint>(index);
    uint position = static_cast<uint>(m_pStream->GetCurrentPosition());
    while (c < n - 1 && position > m_TOC[c + 1].offset) {
        ++c;
        position += m_TOC[c].size;
        while (c < n - 1 && position >= m_TOC[c + 1].offset + m_TOC[c + 1].size)
            ++c;
    }
    const TOCItem& item = m_TOC[static_cast<uint>(index)];
    if (position == item.offset + item.size)
        return true;
    LogSeamF(0, "Object is not read completely. Type '%s', Class %s", TypeCodeText(item.type),
             GetTypeName(item.name));
    return false;
}

bool SerializeInputAdapter::ReadStringHeader(uint& value)
{
    bool failedBefore = m_bReadError;
    m_bReadError = false;
    const uchar* bytes = TakeValue(6);
    value = bytes ? LoadLE32(bytes + 2) : GetTwiceTaggedUInt32();
    bool shortRead = m_bReadError;
    m_bReadError = failedBefore || shortRead;
    return !shortRead && value != NONE;
}

const char* SerializeInputAdapter::ReadString()
{
    uint value;
    if (!ReadStringHeader(value))
        return nullptr;
    if (value & POOLED) {
        const char* text = GetString(static_cast<int>(value & ~POOLED));
        if (!text)
            m_bReadError = true;
        return text;
    }
    if (value == 0) {
        g_StringBuffer[0] = 0;
        return g_StringBuffer;
    }
    int remaining = m_pStream->GetSize();
    if (value >= STRING_BUFFER || remaining < 0 || value > static_cast<uint>(remaining)) {
        // No room in the shared buffer, or more than the stream holds: pass
        // over what there is.
        m_bReadError = true;
        if (remaining > 0)
            m_pStream->Skip(value < static_cast<uint>(remaining) ? static_cast<int>(value) : remaining);
        return nullptr;
    }
    if (!Get(g_StringBuffer, value))
        return nullptr;
    g_StringBuffer[value] = 0;
    return g_StringBuffer;
}

const wchar* SerializeInputAdapter::ReadUnicodeString()
{
    uint value;
    if (!ReadStringHeader(value))
        return nullptr;
    int remaining = m_pStream->GetSize();
    if (value >= STRING_BUFFER || remaining < 0 || value > static_cast<uint>(remaining) / 2) {
        m_bReadError = true;
        if (remaining > 0) {
            uint skip = value < static_cast<uint>(remaining) / 2 ? value * 2 : static_cast<uint>(remaining);
            m_pStream->Skip(static_cast<int>(skip));
        }
        return nullptr;
    }
    if (const uchar* units = TakeInPlace(2 * value)) {
        for (uint i = 0; i < value; ++i)
            g_UnicodeBuffer[i] = static_cast<wchar>(LoadLE16(units + 2 * i));
    } else {
        for (uint i = 0; i < value; ++i) {
            uchar unit[2];
            if (!Get(unit, 2))
                return nullptr;
            g_UnicodeBuffer[i] = static_cast<wchar>(LoadLE16(unit));
        }
    }
    g_UnicodeBuffer[value] = 0;
    return g_UnicodeBuffer;
}

void SerializeInputAdapter::ReadFloatsFromStream(void* data, size_t size, uint count)
{
    SkipTag();
    auto* out = static_cast<uchar*>(data);
    for (uint i = 0; i < count; ++i) {
        uint bits = GetUInt32();
        if ((i + 1) * 4 <= size)
            std::memcpy(out + i * 4, &bits, 4);
    }
}

void* SerializeInputAdapter::ReadReference(uint type)
{
    const uchar* bytes = TakeValue(6);
    return ResolveReference(bytes ? LoadLE32(bytes + 2) : GetTwiceTaggedUInt32(), type);
}

void* SerializeInputAdapter::ReadTypedReference(uint type)
{
    const uchar* bytes = TakeValue(6);
    const uint address = bytes ? LoadLE32(bytes + 2) : GetTwiceTaggedUInt32();
    const int index = address ? FindTOCItemIndex(address) : -1;
    if (index >= 0 && m_TOC[static_cast<uint>(index)].type != type) {
        LogSeamF(3, "!!! SerializeInputAdapter::ReadTypedReference - an object of type '%s' referenced as '%s'",
                 TypeCodeText(m_TOC[static_cast<uint>(index)].type), TypeCodeText(type));
        return nullptr;
    }
    return ResolveReference(address, type);
}

void* SerializeInputAdapter::ResolveReference(uint address, uint type)
{
    if (!address)
        return nullptr;
    int index = FindTOCItemIndex(address);
    if (index < 0) {
        LogSeamF(4, "SerializeInputAdapter::ReadReference - Object not presented in TOC. Type '%s'",
                 TypeCodeText(type));
        return nullptr;
    }
    const TOCItem& item = m_TOC[static_cast<uint>(index)];
    if (type && type != item.type)
        LogSeamF(0, "Referencing object as different type. Stored type '%s', referenced as '%s'",
                 TypeCodeText(item.type), TypeCodeText(type));
    if (!item.stored) {
        LogSeamF(0, "SerializeInputAdapter::ReadReference - Not stored object. Type '%s', Class '%s'",
                 TypeCodeText(type), GetTypeName(item.name));
        return nullptr;
    }
    void* object = m_Objects[static_cast<uint>(index)];
    if (!object)
        LogSeamF(4, "SerializeInputAdapter::ReadReference - Not created object. Type '%s', Class '%s'",
                 TypeCodeText(type), GetTypeName(item.name));
    return object;
}

void SerializeInputAdapter::ReadData(void* data, uint size)
{
    AdjustPosition();
    Get(data, size);
}

uchar SerializeInputAdapter::ReadValidator()
{
    AdjustPosition();
    uchar b = 0;
    Get(&b, 1);
    return b;
}

} // namespace qlr
