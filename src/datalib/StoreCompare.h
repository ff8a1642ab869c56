// Deep comparison of two sets of template lists: two stores loaded from
// different sources (the template cache and the development database), or a
// store and the data it was made from.
//
// Two sets are equal when each table's list is absent in both or present in
// both with
//   - the same records in Records, in the same order, and the same dummy
//     record (or none in either), and the same ID index (RecordsById);
//   - in each pair of records: every column equal (floats by their bits, so
//     a NaN equals itself), TemplateId equal, every reference naming the same
//     record (or empty in both), every back-list naming the same records in
//     the same order.
// A record is named by its ID and by where it stands in its list: its place
// in Records, the dummy, or an earlier row of ID -1 that lookups of -1 find.
// So rows that share an ID are told apart, and a reference to the dummy
// differs from one to a real row of ID -1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "datalib/TemplateBase.h"

class DataTemplateStore;

// True when the two stores' lists are equal as above; otherwise false, with
// the first difference found in `difference` when given ("table Item,
// record 3 (ID 17): column Weight: 1.5 against 2"). The stores' Result and
// sources are not compared: stores without lists are equal.
bool EqualStores(const DataTemplateStore& a, const DataTemplateStore& b, std::string* difference = nullptr);

namespace storecompare {

// Where a record stands in its list.
struct Identity {
    enum Kind { Null, Record, Dummy, FirstDummyRow, Foreign };
    Kind Where = Null;
    int32_t Id = 0;
    std::size_t Index = 0; // in Records, for Record

    bool operator==(const Identity& other) const
    {
        return Where == other.Where && (Where == Null || (Id == other.Id && Index == other.Index));
    }
    std::string Text() const
    {
        switch (Where) {
        case Null:
            return "no record";
        case Record:
            return "record " + std::to_string(Index) + " (ID " + std::to_string(Id) + ")";
        case Dummy:
            return "the dummy (ID " + std::to_string(Id) + ")";
        case FirstDummyRow:
            return "the first row of ID -1";
        case Foreign:
            return "a record not in its list (ID " + std::to_string(Id) + ")";
        }
        return "";
    }
};

inline std::string ValueText(int32_t value)
{
    return std::to_string(value);
}
inline std::string ValueText(bool value)
{
    return value ? "true" : "false";
}
inline std::string ValueText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}
inline std::string ValueText(const std::string& value)
{
    return "\"" + value + "\"";
}

template <class V> bool SameValue(const V& a, const V& b)
{
    if constexpr (std::is_same_v<V, float>)
        return std::memcmp(&a, &b, sizeof a) == 0;
    else
        return a == b;
}

// The first column (then TemplateId) in which two records of a table
// differ: "column Weight: 1.5 against 2"; empty when they agree.
std::string ColumnDifference(const TableLayout& table, const void* a, const void* b);

// A list's records by address, made when the list is first asked about.
using Places = std::unordered_map<const void*, std::size_t>;

// Where a record of a list stands, given the list's places, its dummy and
// what its ID index finds under -1. Out of line, like the texts below: the
// comparison is instantiated for every table, reference and back-list, and
// keeping their bodies in one place keeps that code small.
Identity Locate(const Places& places, const void* record, int32_t id, const void* dummy, const void* firstMinusOne);

std::string ShapeCountText(std::size_t a, std::size_t b);
std::string ShapeDummyText(bool firstHasIt);
std::string ShapeIndexSizeText(std::size_t a, std::size_t b);
std::string ShapeIndexText(const Identity& found, int32_t id, const Identity& other, int32_t otherId);
std::string ReferenceText(const char* column, const Identity& x, const Identity& y);
std::string BackListSizeText(const char* member, std::size_t x, std::size_t y);
std::string BackListEntryText(const char* member, std::size_t entry, const Identity& p, const Identity& q);

template <class Set> class Comparison {
public:
    Comparison(const Set& a, const Set& b) : m_A(a), m_B(b) {}

    // First the shape of every list (present, record count, dummy, ID
    // index), then the records, so that a list that lost a record is named
    // as such rather than through a reference to that record.
    bool Run()
    {
        Set::ForEachTable([&](auto schema) {
            if (m_Equal)
                CompareShape(schema);
        });
        Set::ForEachTable([&](auto schema) {
            if (m_Equal)
                CompareRecords(schema);
        });
        return m_Equal;
    }
    const std::string& Difference() const { return m_Difference; }

private:
    template <class Schema> void CompareShape(Schema)
    {
        using List = typename Schema::List;
        const List* a = m_A.*Schema::Member;
        const List* b = m_B.*Schema::Member;
        m_Table = List::Info.Name;
        if (!a || !b) {
            if (a || b)
                Fail("", std::string("the list exists in the ") + (a ? "first" : "second") + " store only");
            return;
        }
        if (a->Records.size() != b->Records.size()) {
            Fail("", ShapeCountText(a->Records.size(), b->Records.size()));
            return;
        }
        if ((a->Dummy != nullptr) != (b->Dummy != nullptr)) {
            Fail("", ShapeDummyText(a->Dummy != nullptr));
            return;
        }
        if (a->RecordsById.size() != b->RecordsById.size()) {
            Fail("", ShapeIndexSizeText(a->RecordsById.size(), b->RecordsById.size()));
            return;
        }
        for (auto x = a->RecordsById.begin(), y = b->RecordsById.begin(); x != a->RecordsById.end(); ++x, ++y) {
            Identity found = Identify(a, x->second), other = Identify(b, y->second);
            if (x->first != y->first || !(found == other)) {
                Fail("", ShapeIndexText(found, x->first, other, y->first));
                return;
            }
        }
    }

    template <class Schema> void CompareRecords(Schema)
    {
        using List = typename Schema::List;
        const List* a = m_A.*Schema::Member;
        const List* b = m_B.*Schema::Member;
        m_Table = List::Info.Name;
        if (!a)
            return; // and so is b
        for (std::size_t i = 0; i < a->Records.size() && m_Equal; ++i)
            CompareRecord<Schema>(*a->Records[i], *b->Records[i], Identify(a, a->Records[i]).Text());
        if (m_Equal && a->Dummy)
            CompareRecord<Schema>(*a->Dummy, *b->Dummy, "the dummy");
        // An earlier row of ID -1, which only the ID index reaches.
        const auto* first = a->RecordsById.Lookup(-1);
        if (m_Equal && first && first != a->Dummy && Identify(a, first).Where == Identity::FirstDummyRow)
            CompareRecord<Schema>(*first, *b->RecordsById.Lookup(-1), "the first row of ID -1");
    }

    template <class Schema, class T> void CompareRecord(const T& a, const T& b, const std::string& which)
    {
        using List = typename Schema::List;
        if (std::string column = ColumnDifference(List::Layout, &a, &b); !column.empty()) {
            Fail(which, column);
            return;
        }

        Schema::ForEachReference([&](const auto& reference) {
            if (!m_Equal)
                return;
            Identity x = Identify(m_A.*reference.List, a.*reference.Pointer);
            Identity y = Identify(m_B.*reference.List, b.*reference.Pointer);
            if (!(x == y))
                Fail(which, ReferenceText(reference.Column, x, y));
        });
        Schema::ForEachBackList([&](const auto& backList) {
            if (!m_Equal)
                return;
            const auto& x = a.*backList.List;
            const auto& y = b.*backList.List;
            if (x.size() != y.size()) {
                Fail(which, BackListSizeText(backList.Member, x.size(), y.size()));
                return;
            }
            for (std::size_t i = 0; i < x.size(); ++i) {
                Identity p = Identify(m_A.*backList.Elements, x[i]);
                Identity q = Identify(m_B.*backList.Elements, y[i]);
                if (!(p == q)) {
                    Fail(which, BackListEntryText(backList.Member, i, p, q));
                    return;
                }
            }
        });
    }

    template <class List> Identity Identify(const List* list, const typename List::Record* record)
    {
        if (!record)
            return Identity();
        if (!list)
            return Locate(Places(), record, record->ID, nullptr, nullptr);
        Places& places = m_Places[list];
        if (places.empty()) {
            places.reserve(list->Records.size());
            for (std::size_t i = 0; i < list->Records.size(); ++i)
                places.emplace(list->Records[i], i);
        }
        return Locate(places, record, record->ID, list->Dummy, list->RecordsById.Lookup(-1));
    }

    void Fail(const std::string& which, const std::string& what)
    {
        m_Equal = false;
        m_Difference = "table " + m_Table + (which.empty() ? "" : ", " + which) + ": " + what;
    }

    const Set& m_A;
    const Set& m_B;
    bool m_Equal = true;
    std::string m_Table;
    std::string m_Difference;
    // Each list's places, made when first needed.
    std::unordered_map<const void*, Places> m_Places;
};

} // namespace storecompare

// EqualStores for any generated set of lists (Set is its TemplateListSet).
template <class Set> bool EqualListSets(const Set& a, const Set& b, std::string* difference = nullptr)
{
    storecompare::Comparison<Set> comparison(a, b);
    bool equal = comparison.Run();
    if (difference)
        *difference = comparison.Difference();
    return equal;
}
