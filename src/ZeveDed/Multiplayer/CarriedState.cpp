#include "ZeveDed/Multiplayer/CarriedState.h"

namespace {

constexpr std::uint64_t FnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

void Mix(std::uint64_t& hash, const unsigned char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= FnvPrime;
    }
}

void MixWord(std::uint64_t& hash, std::uint32_t value, unsigned bytes)
{
    unsigned char le[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                           static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Mix(hash, le, bytes);
}

} // namespace

void CarriedState::Take(unsigned short id, const unsigned char* entry, unsigned size)
{
    if (id >= m_entries.size())
        m_entries.resize(std::size_t(id) + 1);
    m_entries[id].assign(entry, entry + size);
}

const std::vector<unsigned char>& CarriedState::Get(unsigned short id) const
{
    static const std::vector<unsigned char> none;
    return id < m_entries.size() ? m_entries[id] : none;
}

std::uint64_t CarriedState::Hash(const std::vector<Object>& objects) const
{
    std::uint64_t hash = FnvBasis;
    for (const Object& object : objects) {
        const std::vector<unsigned char>& entry = Get(object.id);
        MixWord(hash, object.id, 2);
        MixWord(hash, object.classId, 2);
        MixWord(hash, static_cast<std::uint32_t>(entry.size()), 4);
        Mix(hash, entry.data(), entry.size());
    }
    return hash;
}
