#include "AILib/Pathfinding/BitVector.h"

#include <algorithm>
#include <cstring>

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

void BitVector::Resize(int count)
{
    if (count < 0)
        count = 0;
    const int before = GetByteCount();
    const int after = BytesFor(count);
    if (after > kInlineBytes) {
        if (before <= kInlineBytes)
            m_heap.assign(m_inline, m_inline + before);
        m_heap.resize(static_cast<size_t>(after), 0);
    } else if (before > kInlineBytes) {
        std::memcpy(m_inline, m_heap.data(), static_cast<size_t>(after));
        std::vector<std::uint8_t>().swap(m_heap);
    } else if (after > before) {
        std::memset(m_inline + before, 0, static_cast<size_t>(after - before));
    }
    m_bitCount = count;
    if (count % 8 != 0)
        Bytes()[after - 1] &= static_cast<std::uint8_t>((1u << (count % 8)) - 1u);
}

bool BitVector::Get(int bit) const
{
    if (bit < 0 || bit >= m_bitCount)
        return false;
    return (GetBytes()[bit / 8] >> (bit % 8)) & 1u;
}

void BitVector::Set(int bit, bool value)
{
    if (bit < 0 || bit >= m_bitCount)
        return;
    std::uint8_t& byte = Bytes()[bit / 8];
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

bool BitVector::operator==(const BitVector& other) const
{
    return m_bitCount == other.m_bitCount &&
           std::equal(GetBytes(), GetBytes() + GetByteCount(), other.GetBytes());
}

void BitVector::Write(qlr::IFFOutput& output) const
{
    const int bytes = GetByteCount();
    output.WriteInt32(m_bitCount);
    output.WriteInt32(bytes);
    if (bytes > 0)
        output.Write(GetBytes(), bytes);
}

bool BitVector::Read(NavGraphReader& input, const char* field)
{
    int bits = 0, bytes = 0;
    if (!input.ReadInt32(bits, field) || !input.ReadInt32(bytes, field))
        return false;
    if (bits < 0)
        return input.Fail(field, "negative bit count");
    if (bytes != BytesFor(bits))
        return input.Fail(field, "byte count does not match the bit count");
    if (!input.Has(bytes))
        return input.Fail(field, "bits run past the hunk");
    // The stored bytes as they are, the bits past the count included.
    Resize(bits);
    return bytes == 0 || input.ReadBytes(Bytes(), bytes, field);
}
