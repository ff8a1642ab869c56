// Object-graph serialisation (save games and other persistent graphs).
//
// The writer puts objects one after another into a stream: a 152-byte
// header, the objects' data (an object begun while another is open lies
// inside the outer one's data), then a table of contents (per object: type
// code, class-name index, key, data offset and size) and a table of strings.
// Every typed value carries a one-byte tag. Objects are keyed by a 32-bit id
// that the writer gives each address the first time it sees it (0 means no
// object), so keys never collide on 64-bit.
//
// The reader checks the header, the table of contents and the string table
// against what the stream holds, lets its owner create every stored object,
// then restore each from its data, translating keys back into the new
// objects. Short or inconsistent reads set the read-error flag; they never
// read outside the stream's data or the reader's buffers.
#pragma once
#include <bit>
#include <type_traits>

#include "common/qlr_compacthashmap.h"
#include "common/qlr_containers.h"
#include "common/qlr_endian.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "common/qlr_strings.h"

namespace qlr {

class CInputStream;
class COutputStream;
class StaticBuffer;

// Four characters, the first in the least significant byte.
constexpr uint MakeTypeCode(char a, char b, char c, char d)
{
    return CharsLE32(a, b, c, d);
}

// A value's bytes, least significant first, stored as one piece.
inline void PutLE16(uchar* at, ushort value)
{
    if constexpr (std::endian::native == std::endian::little)
        __builtin_memcpy(at, &value, 2);
    else
        StoreLE16(at, value);
}
inline void PutLE32(uchar* at, uint value)
{
    if constexpr (std::endian::native == std::endian::little)
        __builtin_memcpy(at, &value, 4);
    else
        StoreLE32(at, value);
}

// The printable form of a type code, from the least significant byte up
// (four spaces for 0), in the next of five shared buffers used in turn.
QLR_API const char* TypeCodeText(uint type);

enum SerializeTag : uchar {
    ST_STRING = 0,
    ST_UNICODESTRING = 1,
    ST_POINTER = 2,
    ST_BOOL = 3,
    ST_INT8 = 4,
    ST_UINT8 = 5,
    ST_INT16 = 6,
    ST_UINT16 = 7,
    ST_INT32 = 8,
    ST_UINT32 = 9,
    ST_FLOAT = 10,
    ST_DOUBLE = 11,
    ST_VECTOR2 = 12,
    ST_VECTOR3 = 13,
    ST_VECTOR4 = 14,
    ST_MATRIX33 = 15,
    ST_MATRIX43 = 16,
    ST_MATRIX44 = 17,
    ST_AAB = 18,
    ST_REFERENCE = 19,
};

// The class names that saves may create objects of. A name read from a file
// that is not registered here creates nothing: that object is passed over
// with a message, the others are read as ever.
class QLR_API SerializeFactory {
public:
    using CreateFn = void* (*)(uint type, const char* className);

    // The name is copied; registering a name again replaces its function.
    static bool Register(const char* className, CreateFn create);
    static void Unregister(const char* className);
    // Null for an unknown or null name.
    static CreateFn Find(const char* className);
    static bool IsRegistered(const char* className) { return Find(className) != nullptr; }
    // The registered function's object, or null.
    static void* Create(const char* className, uint type);
    static void Clear();
};

class QLR_API SerializeAdapter {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint HEADER_SIZE = 152;
    static constexpr uint DESCRIPTION_SIZE = 128;
    static constexpr uint TOC_ITEM_SIZE = 26;
    static constexpr uint MAX_OBJECTS = 1048576;
    static constexpr uint MAX_STRING_TABLE = 1048576;
    static constexpr uint POOLED = 0x80000000u;
    static constexpr uint NONE = 0xFFFFFFFFu;

    struct TOCItem {
        uint type;
        int name; // string index of the class name; -1 for none
        uint address;
        uint offset;
        uint size;
        uchar stored;
    };

    struct Header {
        uint type;
        uint version;
        uint stringsOffset;
        uint stringsSize;
        uint tocOffset; // 0: the stream was never closed
        uint tocSize;
        char description[DESCRIPTION_SIZE];
    };

    SerializeAdapter() = default;
    SerializeAdapter(const SerializeAdapter&) = default;
    SerializeAdapter& operator=(const SerializeAdapter&) = default;

    const char* GetString(int index) const;
    // "NULL" for -1 (and for an index outside the list).
    const char* GetTypeName(int index) const;
    int FindTOCItemIndex(uint address) const;
    TOCItem* FindTOCItem(uint address);
    bool IsReferenced(uint address) const { return FindTOCItemIndex(address) >= 0; }
    bool IsStored(uint address) const;
    const Array<TOCItem>& GetTOC() const { return m_TOC; }

protected:
    Array<TOCItem> m_TOC;
    HashMap<uint, int> m_AddressMap; // key -> table-of-contents index (the first item of a key)
    // A writer gives its keys itself, 1, 2, 3... in turn: it finds the item
    // of key k at m_KeyIndex[k - 1] (-1 for none) instead of in the map.
    Array<int> m_KeyIndex;
    bool m_bDenseKeys = false;
    Array<const char*> m_Strings;
};

class QLR_API SerializeOutputAdapter : public SerializeAdapter {
public:
    static constexpr int MAX_OPEN = 32;

    // Writes the header as a placeholder at once.
    SerializeOutputAdapter(uint type, ushort major, ushort minor, COutputStream* stream);
    SerializeOutputAdapter(const SerializeOutputAdapter&) = default;
    SerializeOutputAdapter& operator=(const SerializeOutputAdapter&) = default;

    COutputStream* GetStream() const { return m_pStream; }
    void SetStaticBuffer(StaticBuffer* pool) { m_pStatic = pool; }
    // At most 127 characters are kept.
    void SetDescription(const char* text);

    // The key written for an address: 0 for null, else the id given to it.
    uint GetKey(const void* address);

    const void* BeginObject(uint type, const char* className, const void* address);
    void EndObject();
    int AddObjectReference(uint type, const void* address);
    // The string index of a text, told apart by address.
    int AddString(const char* text);
    // Writes the tables and the header; answers whether the whole save was
    // written (see HasWriteError).
    bool Close();
    // A write the stream did not take whole, or a table of the writer that
    // memory refused to grow: the save is incomplete.
    bool HasWriteError() const { return m_bWriteError || m_Keys.incomplete; }

    void WriteString(CStr text);
    void WriteDString(const BaseString<CStrTraits>& text);
    void WriteUnicodeString(const wchar* text);
    void WritePointer(const void* pointer);
    // The values of a fixed size are made in place in a memory stream's
    // buffer: no call and no copy per value.
    void WriteBool(bool value) { PutTaggedValue(ST_BOOL, value ? 1 : 0); }
    void WriteInt8(signed char value) { PutTaggedValue(ST_INT8, static_cast<uchar>(value)); }
    void WriteUInt8(uchar value) { PutTaggedValue(ST_UINT8, value); }
    void WriteInt16(short value) { PutTaggedUInt16(ST_INT16, static_cast<ushort>(value)); }
    void WriteUInt16(ushort value) { PutTaggedUInt16(ST_UINT16, value); }
    void WriteInt32(int value) { PutTaggedWord(ST_INT32, static_cast<uint>(value)); }
    void WriteUInt32(uint value) { PutTaggedWord(ST_UINT32, value); }
    void WriteIdentifier(uint value) { WriteUInt32(value); }
    void WriteFloat(float value) { PutTaggedWord(ST_FLOAT, __builtin_bit_cast(uint, value)); }
    void WriteDouble(double value)
    {
        const auto bits = __builtin_bit_cast(uint64, value);
        PutFilled<9>(9, [&](uchar* at) {
            at[0] = ST_DOUBLE;
            PutLE32(at + 1, static_cast<uint>(bits));
            PutLE32(at + 5, static_cast<uint>(bits >> 32));
        });
    }
    // The math types are written in their memory order: any type made of
    // the right number of floats.
    template <class V> void WriteVector2(const V& v) { PutFloats(ST_VECTOR2, &v, sizeof v, 2); }
    template <class V> void WriteVector3(const V& v) { PutFloats(ST_VECTOR3, &v, sizeof v, 3); }
    template <class V> void WriteVector4(const V& v) { PutFloats(ST_VECTOR4, &v, sizeof v, 4); }
    template <class M> void WriteMatrix33(const M& m) { PutFloats(ST_MATRIX33, &m, sizeof m, 9); }
    template <class M> void WriteMatrix43(const M& m) { PutFloats(ST_MATRIX43, &m, sizeof m, 12); }
    template <class M> void WriteMatrix44(const M& m) { PutFloats(ST_MATRIX44, &m, sizeof m, 16); }
    // Minimum x, y, z then maximum x, y, z.
    template <class B> void WriteAAB(const B& b) { PutFloats(ST_AAB, &b, sizeof b, 6); }
    // count floats, each tagged as WriteFloat tags it: the same bytes as
    // count WriteFloat calls, made in one pass.
    void WriteFloats(const float* values, uint count);
    void WriteReference(uint type, const void* address);
    void WriteData(const void* data, uint size);
    void WriteValidator(uchar value);
    // Values made in place in a memory stream's buffer: RunRoom answers
    // where the next max bytes would go, with room made for them but none
    // taken (null for a stream of another kind or a buffer that could not
    // grow); TakeRun then takes the first n of them, filled, as a write of
    // those bytes would. Nothing else is written through the writer between
    // the two.
    uchar* RunRoom(uint max)
    {
        MemoryBuffer* buffer = m_pMemory ? m_pMemory->GetBuffer() : nullptr;
        if (!buffer)
            return nullptr;
        const uint at = buffer->Tell();
        if (max > buffer->GetLength() - at && (max > 0xFFFFFFFFu - at || !buffer->Grow(at + max)))
            return nullptr;
        return buffer->GetData() + at;
    }
    void TakeRun(uint n) { Room(n); }

private:
    // Room for n bytes at a memory stream's position, taken as the stream's
    // write would take it (the buffer grows); null for a stream of another
    // kind or a buffer that could not grow.
    uchar* Room(uint n)
    {
        MemoryBuffer* buffer = m_pMemory ? m_pMemory->GetBuffer() : nullptr;
        return buffer ? buffer->TakeRoom(n) : nullptr;
    }
    // n bytes (at most Max) made by fill: into a memory stream's buffer they
    // are made in place, with one bounds check and no call; otherwise on
    // the stack and written through the stream.
    template <uint Max, class Fill> void PutFilled(uint n, Fill fill)
    {
        if (uchar* at = Room(n)) {
            fill(at);
            return;
        }
        uchar bytes[Max];
        fill(bytes);
        PutStream(bytes, n);
    }
    void Put(const void* data, uint size)
    {
        if (!size)
            return;
        if (uchar* at = Room(size)) {
            __builtin_memcpy(at, data, size);
            return;
        }
        PutStream(data, size);
    }
    void PutStream(const void* data, uint size);
    // The stream's position; a memory stream's is its buffer's, read
    // without a call.
    uint Position()
    {
        if (m_pMemory) {
            const MemoryBuffer* buffer = m_pMemory->GetBuffer();
            return buffer ? buffer->Tell() : 0;
        }
        return m_pStream ? static_cast<uint>(m_pStream->GetCurrentPosition()) : 0;
    }
    void PutTaggedValue(uchar tag, uchar value)
    {
        PutFilled<2>(2, [&](uchar* at) {
            at[0] = tag;
            at[1] = value;
        });
    }
    void PutTaggedUInt16(uchar tag, ushort value)
    {
        PutFilled<3>(3, [&](uchar* at) {
            at[0] = tag;
            PutLE16(at + 1, value);
        });
    }
    void PutTaggedWord(uchar tag, uint value)
    {
        PutFilled<5>(5, [&](uchar* at) {
            at[0] = tag;
            PutLE32(at + 1, value);
        });
    }
    void PutTaggedUInt32(uint value) { PutTaggedWord(ST_UINT32, value); }
    // An outer tag, then a tagged unsigned 32-bit value (strings, pointers,
    // references), as one piece.
    void PutTwiceTagged(uchar tag, uint value)
    {
        PutFilled<6>(6, [&](uchar* at) {
            at[0] = tag;
            at[1] = ST_UINT32;
            PutLE32(at + 2, value);
        });
    }
    // At most 16 floats (a 4 x 4 matrix), each from the value's memory
    // (0 past its size); the tag and the values go as one.
    void PutFloats(uchar tag, const void* data, size_t size, uint count)
    {
        const auto* floats = static_cast<const uchar*>(data);
        const uint n = count < 16 ? count : 16;
        PutFilled<1 + 16 * 4>(1 + n * 4, [&](uchar* at) {
            at[0] = tag;
            // Floats in memory are their bytes in the file here.
            if constexpr (std::endian::native == std::endian::little) {
                if (size >= n * 4) {
                    __builtin_memcpy(at + 1, floats, n * 4);
                    return;
                }
            }
            for (uint i = 0; i < n; ++i) {
                uint bits = 0;
                if ((i + 1) * 4 <= size)
                    __builtin_memcpy(&bits, floats + i * 4, 4);
                PutLE32(at + 1 + i * 4, bits);
            }
        });
    }
    void WriteHeader();

    COutputStream* m_pStream = nullptr;
    // The stream when it writes into a memory buffer.
    CMemoryOutputStream* m_pMemory = nullptr;
    StaticBuffer* m_pStatic = nullptr;
    Header m_Header{};
    HashMap<uintptr_t, int> m_StringMap; // text address -> string index
    // Object address -> key. A copy enters the keys one by one; one that
    // memory refused marks the copy incomplete (a write error).
    struct KeyMap : CompactHashMap<uintptr_t, uint> {
        KeyMap() = default;
        KeyMap(const KeyMap& other) : CompactHashMap() { Enter(other); }
        KeyMap& operator=(const KeyMap& other)
        {
            if (this != &other) {
                Clear();
                incomplete = false;
                Enter(other);
            }
            return *this;
        }
        void Enter(const KeyMap& other)
        {
            incomplete = other.incomplete;
            for (uint i = 0; i < other.Count(); ++i)
                if (!Insert(other.GetEntry(i).key, other.GetEntry(i).value))
                    incomplete = true;
        }
        bool incomplete = false;
    };
    KeyMap m_Keys;
    uint m_iNextKey = 1;
    Array<int> m_Stored; // table-of-contents indices in begin order
    int m_Stack[MAX_OPEN] = {};
    int m_iDepth = 0;
    // Every BeginObject counts here, refused ones too, so that each EndObject
    // closes the object its own BeginObject opened; m_StackLevel holds the
    // count at which each open object was begun.
    int m_iBegun = 0;
    int m_StackLevel[MAX_OPEN] = {};
    bool m_bWriteError = false;
};

class QLR_API SerializeInputAdapter : public SerializeAdapter {
public:
    static constexpr uint STRING_BUFFER = 16384;

    // Reads and checks the header, the table of contents and the string
    // table; the strings are entered in pool, which must be given.
    SerializeInputAdapter(uint type, ushort major, ushort minor, CInputStream* stream, StaticBuffer* pool);
    SerializeInputAdapter(const SerializeInputAdapter&) = default;
    SerializeInputAdapter& operator=(const SerializeInputAdapter&) = default;
    virtual ~SerializeInputAdapter() = default;

    virtual void* CreateObject(uint address, uint type, const char* className) = 0;
    virtual void RestoreObject(void* object, uint type, const char* className) = 0;
    virtual void* UserPointerCallback(void* object, uint type, const char* className, void* pointer);

    bool IsValid() const { return m_bValid; }
    bool HasReadError() const { return m_bReadError; }
    const char* GetDescription() const { return m_Header.description; }
    CInputStream* GetStream() const { return m_pStream; }

    bool CreateAllObjects();
    bool RestoreAllObjects();
    int GetCurrentObject() const { return m_iCurrent; }

    // Moves by a distance from the current position, within the stream.
    void Seek(int distance);
    void SetObjectPointer(int index, void* object);
    void ReplaceInstancePointer(uint address, void* object);
    void* GetInstancePointer();
    bool CheckEnd(int index);
    void* GetObject(int index) const;

    // Null for -1; a pooled index outside the string table, a length past
    // what remains or a text over 16,383 characters sets the read-error
    // flag and answers null. Other texts live in a shared buffer until the
    // next such read.
    const char* ReadString();
    const wchar* ReadUnicodeString();
    // The values of a fixed size come straight from a stream whose bytes
    // lie in memory when they are all there; otherwise (and for a short
    // read) through the stream's calls.
    uint ReadPointer()
    {
        if (const uchar* bytes = TakeValue(6))
            return LoadLE32(bytes + 2);
        return GetTwiceTaggedUInt32();
    }
    bool ReadBool() { return ReadUInt8() == 1; }
    signed char ReadInt8() { return static_cast<signed char>(ReadUInt8()); }
    uchar ReadUInt8()
    {
        if (const uchar* bytes = TakeValue(2))
            return bytes[1];
        uchar b = 0;
        GetTagged(&b, 1);
        return b;
    }
    short ReadInt16() { return static_cast<short>(ReadUInt16()); }
    ushort ReadUInt16()
    {
        if (const uchar* bytes = TakeValue(3))
            return LoadLE16(bytes + 1);
        uchar bytes[2];
        GetTagged(bytes, 2);
        return LoadLE16(bytes);
    }
    int ReadInt32() { return static_cast<int>(ReadUInt32()); }
    uint ReadUInt32()
    {
        if (const uchar* bytes = TakeValue(5))
            return LoadLE32(bytes + 1);
        return GetTaggedUInt32();
    }
    uint ReadIdentifier() { return ReadUInt32(); }
    float ReadFloat() { return __builtin_bit_cast(float, ReadUInt32()); }
    double ReadDouble()
    {
        uint64 low, high;
        if (const uchar* bytes = TakeValue(9)) {
            low = LoadLE32(bytes + 1);
            high = LoadLE32(bytes + 5);
        } else {
            SkipTag();
            low = GetUInt32();
            high = GetUInt32();
        }
        return __builtin_bit_cast(double, low | high << 32);
    }
    template <class V> void ReadVector2(V& v) { ReadFloatsOf<2>(v); }
    template <class V> void ReadVector3(V& v) { ReadFloatsOf<3>(v); }
    template <class V> void ReadVector4(V& v) { ReadFloatsOf<4>(v); }
    template <class M> void ReadMatrix33(M& m) { ReadFloatsOf<9>(m); }
    template <class M> void ReadMatrix43(M& m) { ReadFloatsOf<12>(m); }
    template <class M> void ReadMatrix44(M& m) { ReadFloatsOf<16>(m); }
    // A value of exactly its floats goes through an array of its own and is
    // then assigned whole: g++ 12, once the read is inlined into a record
    // whose members have initialisers, takes the value's address for that
    // of its first member and every store past it for an overflow.
    template <uint N, class T> void ReadFloatsOf(T& value)
    {
        if constexpr (sizeof(T) == N * sizeof(float) && std::is_trivially_copyable_v<T> && !std::is_array_v<T>) {
            struct Floats {
                float f[N];
            } floats;
            ReadFloats(floats.f, sizeof floats.f, N);
            value = __builtin_bit_cast(T, floats);
        } else {
            ReadFloats(&value, sizeof value, N);
        }
    }
    template <class B> void ReadAAB(B& b) { ReadFloats(&b, sizeof b, 6); }
    // The created object for the key, or null (with a log line).
    void* ReadReference(uint type = 0);
    // As ReadReference, but null (logged) unless the object was stored as
    // `type`: what the reader casts to that type's class is of it.
    void* ReadTypedReference(uint type);
    // The object a reference read as its key stands for, answered (and
    // logged) as ReadReference answers it.
    void* ResolveReference(uint key, uint type = 0);
    // Values taken in place by a run (SerializeReadRun). RunWindow answers
    // where the bytes from the position up to the next object's data (or
    // the stream's end) lie and how many there are, none taken; null for a
    // stream whose bytes do not lie in memory. A value within them is one
    // that a single read takes in place without passing over nested data.
    // PassRun then moves the position past the first n of them, as the
    // single reads of those values would.
    const uchar* RunWindow(uint& size)
    {
        uint at, remaining;
        const uchar* bytes;
        if (m_pBlockStream) {
            bytes = m_pBlockStream->Take(0);
            at = static_cast<uint>(m_pBlockStream->Tell());
            remaining = static_cast<uint>(m_pBlockStream->CBufferInputStream::GetSize());
        } else if (MemoryBuffer* buffer = m_pMemoryStream ? m_pMemoryStream->GetBuffer() : nullptr) {
            bytes = buffer->Take(0);
            at = buffer->Tell();
            remaining = buffer->GetSize() - at;
        } else {
            bytes = nullptr;
        }
        if (!bytes) {
            size = 0;
            return nullptr;
        }
        const uint before = at < m_iNextOffset ? m_iNextOffset - at : 0;
        size = remaining < before ? remaining : before;
        return bytes;
    }
    void PassRun(uint n) { TakeInPlace(n); }
    void ReadData(void* data, uint size);
    uchar ReadValidator();
    // The tag of the next value without reading it (nested objects' data
    // passed over first); -1 at the end of the stream. A reader whose record
    // depends on its own state (counts it does not save) checks tags with it.
    int PeekTag();
    // Marks the read as failed: a record its reader found inconsistent.
    void SetReadError() { m_bReadError = true; }

private:
    // Reads the tagged length (or pooled index) in front of a string; false
    // for a null string or a short read.
    bool ReadStringHeader(uint& value);
    // Exactly n bytes at the stream's position, taken in place when the
    // stream's bytes lie in memory (the stream's position moves past them);
    // null when the stream is of another kind or fewer bytes remain.
    const uchar* TakeInPlace(uint n)
    {
        if (m_pBlockStream)
            return m_pBlockStream->Take(n);
        if (m_pMemoryStream) {
            MemoryBuffer* buffer = m_pMemoryStream->GetBuffer();
            return buffer ? buffer->Take(n) : nullptr;
        }
        return nullptr;
    }
    uint StreamPosition()
    {
        if (m_pBlockStream)
            return static_cast<uint>(m_pBlockStream->Tell());
        if (m_pMemoryStream && m_pMemoryStream->GetBuffer())
            return m_pMemoryStream->GetBuffer()->Tell();
        return static_cast<uint>(m_pStream->GetCurrentPosition());
    }
    // Passes over nested objects' data before a value: only once the
    // position has reached the next object's data is there anything to do.
    void AdjustPosition()
    {
        if (StreamPosition() >= m_iNextOffset)
            PassNestedObjects();
    }
    // The n bytes of a value (tag included) in place, nested objects' data
    // passed over first, as AdjustPosition and TakeInPlace take them. Bytes
    // that end at or before the next object's data need no passing over:
    // for them one bound decides.
    [[gnu::always_inline]] const uchar* TakeValue(uint n)
    {
        if (m_pBlockStream) {
            if (static_cast<uint64>(static_cast<uint>(m_pBlockStream->Tell())) + n <= m_iNextOffset)
                if (const uchar* bytes = m_pBlockStream->Take(n))
                    return bytes;
        } else if (m_pMemoryStream) {
            MemoryBuffer* buffer = m_pMemoryStream->GetBuffer();
            if (buffer && static_cast<uint64>(buffer->Tell()) + n <= m_iNextOffset)
                if (const uchar* bytes = buffer->Take(n))
                    return bytes;
        }
        AdjustPosition();
        return TakeInPlace(n);
    }
    void PassNestedObjects();
    // Makes an object current and notes where the next one's data begin.
    void SetCurrentObject(uint index)
    {
        m_iCurrent = static_cast<int>(index);
        m_iNextOffset = index + 1 < m_TOC.Count() ? m_TOC[index + 1].offset : NONE;
    }
    // Reads exactly size bytes or zero-fills and sets the read-error flag.
    bool Get(void* data, uint size);
    // A value's tag and its bytes read in one go; the tag is passed over.
    // A short read zero-fills the value as Get does.
    bool GetTagged(void* data, uint size);
    void SkipTag();
    uint GetUInt32();
    uint GetTaggedUInt32()
    {
        if (const uchar* bytes = TakeInPlace(5))
            return LoadLE32(bytes + 1);
        uchar bytes[4];
        GetTagged(bytes, 4);
        return LoadLE32(bytes);
    }
    // An outer tag passed over, then a tagged unsigned 32-bit value.
    uint GetTwiceTaggedUInt32()
    {
        if (const uchar* bytes = TakeInPlace(6))
            return LoadLE32(bytes + 2);
        SkipTag();
        return GetTaggedUInt32();
    }
    // The tag and count floats; the first size / 4 of them are stored.
    void ReadFloats(void* data, size_t size, uint count)
    {
        if (const uchar* bytes = TakeValue(1 + 4 * count)) {
            auto* out = static_cast<uchar*>(data);
            const size_t stored = count < size / 4 ? count : size / 4;
            for (size_t i = 0; i < stored; ++i)
            {
                const uint bits = LoadLE32(bytes + 1 + i * 4);
                __builtin_memcpy(out + i * 4, &bits, 4);
            }
            return;
        }
        ReadFloatsFromStream(data, size, count);
    }
    void ReadFloatsFromStream(void* data, size_t size, uint count);
    bool ReadTableOfContents();
    // Enters the items' addresses for FindTOCItemIndex; false when memory
    // refused the room.
    bool IndexAddresses(uint highest);
    bool ReadStringTable(uint offset);

    CInputStream* m_pStream = nullptr;
    // The stream when its bytes lie in memory (exactly these kinds: another
    // kind derived from them might read differently).
    CBufferInputStream* m_pBlockStream = nullptr;
    CMemoryInputStream* m_pMemoryStream = nullptr;
    StaticBuffer* m_pStatic = nullptr;
    Header m_Header{};
    uint m_iStreamSize = 0; // bytes from the adapter's first byte
    bool m_bValid = false;
    bool m_bReadError = false;
    Array<void*> m_Objects;
    int m_iCurrent = -1;
    // The data offset of the object after the current one; NONE while no
    // object is current or none follows it.
    uint m_iNextOffset = NONE;
};

} // namespace qlr
