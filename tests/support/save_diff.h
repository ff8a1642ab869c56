// Where two object-graph saves first differ, named by record: the objects of
// each are taken from its table of contents in the order they were begun,
// and each object's own bytes (its data without the objects nested in it)
// are compared with those of the object at the same place in the other.
// The answer names the first object whose type, class or own bytes differ,
// the offset into its own bytes and the value tag found there, or is empty
// when every object matches. Bytes outside every object (the values a save
// writes before its first object) are left out: the caller compares those
// itself if they matter.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

namespace save_diff {

struct Record {
    std::string type;
    std::string className;
    std::vector<unsigned char> own;
};

class TableReader : public qlr::SerializeInputAdapter {
public:
    TableReader(qlr::uint type, unsigned short major, unsigned short minor, qlr::CInputStream* stream,
                qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(type, major, minor, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return nullptr; }
    void RestoreObject(void*, qlr::uint, const char*) override {}
};

// The records of a save in the order they were begun; false for bytes the
// reader does not open.
inline bool ReadRecords(const std::vector<unsigned char>& bytes, qlr::uint type, unsigned short major,
                        unsigned short minor, std::vector<Record>& records)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 20, 0));
    TableReader reader(type, major, minor, &stream, pool.get());
    if (!reader.IsValid())
        return false;
    const auto& toc = reader.GetTOC();
    std::vector<std::pair<qlr::uint, qlr::uint>> spans;
    for (qlr::uint i = 0; i < toc.Count(); ++i)
        if (toc[i].stored)
            spans.emplace_back(toc[i].offset, toc[i].offset + toc[i].size);
    records.clear();
    for (qlr::uint i = 0; i < toc.Count(); ++i) {
        const qlr::SerializeAdapter::TOCItem& item = toc[i];
        if (!item.stored)
            continue;
        const qlr::uint begin = item.offset, end = item.offset + item.size;
        if (end < begin || end > bytes.size())
            return false;
        Record record;
        record.type = qlr::TypeCodeText(item.type);
        record.className = reader.GetTypeName(item.name);
        for (qlr::uint at = begin; at < end;) {
            // An object begun inside this one: its bytes are its own.
            qlr::uint skip = at;
            for (const auto& [b, e] : spans)
                if (b == at && (b != begin || e != end) && e <= end && e > skip)
                    skip = e;
            if (skip != at) {
                at = skip;
                continue;
            }
            record.own.push_back(bytes[at++]);
        }
        records.push_back(std::move(record));
    }
    return true;
}

inline std::string Describe(const Record& record, std::size_t index)
{
    return "record " + std::to_string(index) + " '" + record.type + "' " + record.className;
}

// Empty when both saves hold the same records with the same bytes.
inline std::string FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                                   qlr::uint type, unsigned short major, unsigned short minor)
{
    std::vector<Record> left, right;
    if (!ReadRecords(a, type, major, minor, left))
        return "the first save does not open";
    if (!ReadRecords(b, type, major, minor, right))
        return "the second save does not open";
    const std::size_t n = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Record& l = left[i];
        const Record& r = right[i];
        if (l.type != r.type || l.className != r.className)
            return Describe(l, i) + " stands where the other save has " + Describe(r, i);
        if (l.own == r.own)
            continue;
        std::size_t at = 0;
        while (at < l.own.size() && at < r.own.size() && l.own[at] == r.own[at])
            ++at;
        char tail[160];
        std::snprintf(tail, sizeof tail, ": %zu and %zu own bytes, first differing at byte %zu (0x%02x against 0x%02x)",
                      l.own.size(), r.own.size(), at, at < l.own.size() ? l.own[at] : 0u,
                      at < r.own.size() ? r.own[at] : 0u);
        return Describe(l, i) + tail;
    }
    if (left.size() != right.size())
        return std::to_string(left.size()) + " records against " + std::to_string(right.size()) + "; the first " +
               std::to_string(n) + " match";
    return {};
}

} // namespace save_diff
