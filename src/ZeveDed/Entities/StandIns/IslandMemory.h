// The island memory as far as the scripts' persistent values need it: a
// record for each island holding 32-bit values (ints, or the bits of
// floats) that the scripts store while an island's world is left and read
// back, in the same order, when it is entered again. The remembered
// entities, force groups and named recoveries are not kept yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class IslandMemory {
public:
    // Appends to the island's record, made when it has none.
    void SaveInt(int island, int32_t value);
    void SaveFloat(int island, float value);
    // The value at the cursor, which moves on; 0 past the record's end or
    // without a record.
    int32_t LoadInt(int island);
    float LoadFloat(int island);
    // The reading starts again at the record's first value.
    void RewindValues() { m_cursor = 0; }
    // After the reading: the record's values are gone, and a record left
    // empty with them.
    void DropValues(int island);
    size_t GetValueCount(int island) const;
    size_t GetRecordCount() const { return m_values.size(); }
    void Clear();
    // The records as a save holds them: their count, then per record the
    // island, the value count and the values. A read takes the records only
    // when all of them read.
    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in);

private:
    bool Next(int island, uint32_t& bits);

    std::map<int, std::vector<uint32_t>> m_values;
    uint32_t m_cursor = 0;
};

} // namespace game
