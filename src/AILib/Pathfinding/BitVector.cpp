#include "AILib/Pathfinding/BitVector.h"

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

void BitVector::Resize(int count)
{
    if (count < 0)
        count = 0;
    m_bytes.resize(static_cast<size_t>(BytesFor(count)), 0);
    m_bitCount = count;
    if (count % 8 != 0)
        m_bytes.back() &= static_cast<std::uint8_t>((1u << (count % 8)) - 1u);
}

bool BitVector::Get(int bit) const
{
    if (bit < 0 || bit >= m_bitCount)
        return false;
    return (m_bytes[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1u;
}

void BitVector::Set(int bit, bool value)
{
    if (bit < 0 || bit >= m_bitCount)
        return;
    std::uint8_t& byte = m_bytes[static_cast<size_t>(bit / 8)];
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

void BitVector::Write(qlr::IFFOutput& output) const
{
    const int bytes = GetByteCount();
    output.WriteInt32(m_bitCount);
    output.WriteInt32(bytes);
    if (bytes > 0)
        output.Write(m_bytes.data(), bytes);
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
    std::vector<std::uint8_t> read(static_cast<size_t>(bytes));
    if (bytes > 0 && !input.ReadBytes(read.data(), bytes, field))
        return false;
    m_bitCount = bits;
    m_bytes = std::move(read);
    return true;
}
