// The list template and the loader over both sources, on the small linktest
// description: dummy rows, duplicate IDs, failed sources, ownership, the
// round trip through the cache writer, and the linking passes.
#include <gtest/gtest.h>

#include <optional>

#include "datalib/DbexWriter.h"
#include "datalib_fixtures.h"
#include "linktest/TemplateLists.h"

using namespace datalibtest;

namespace {

struct ThingRow {
    int32_t id;
    std::string name;
    bool bad = false; // in the cache: a Name whose length is negative
};

// The Thing section of a cache: ID, Name, Owner, Count, Part.
std::vector<uint8_t> ThingCache(const std::vector<ThingRow>& rows, bool withSection = true, int columns = 5)
{
    Bytes section;
    for (const ThingRow& row : rows) {
        section.I32(row.id);
        if (row.bad)
            section.I32(-1);
        else
            section.Str(row.name);
        section.I32(0).I32(row.id * 10).I32(0);
    }
    Bytes cache;
    cache.Header().U32(withSection ? 1 : 0);
    if (withSection) {
        std::size_t offset = cache.Size() + 4 + 5 + 12 + 4 * static_cast<std::size_t>(columns);
        cache.Str("Thing").I32(static_cast<int32_t>(offset)).I32(static_cast<int32_t>(section.Size())).U32(columns);
        const int32_t types[] = {DBEX_INTEGER, DBEX_STRING, DBEX_INTEGER, DBEX_INTEGER, DBEX_INTEGER};
        for (int i = 0; i < columns; ++i)
            cache.I32(types[i]);
        cache.Data.insert(cache.Data.end(), section.Data.begin(), section.Data.end());
    }
    return cache.Data;
}

FakeTable ThingTable(const std::vector<ThingRow>& rows)
{
    FakeTable table;
    for (const ThingRow& row : rows)
        table.Rows.push_back({row.id, row.name, 0, row.id * 10, 0});
    return table;
}

struct Lookup {
    int id;
    std::optional<std::string> name; // nullopt: the lookup yields null
};

struct ListCase {
    const char* what;
    bool database;
    std::vector<ThingRow> rows;
    std::vector<int> records;         // IDs of Records, in order
    std::optional<std::string> dummy; // the dummy's Name, or no dummy
    std::vector<Lookup> lookups;
    std::size_t asserts = 0;   // reports of a missing dummy
    const char* log = nullptr; // a text the log must hold
    int failAtFetch = -1;
    int failRow = -1, failColumn = -1;
    bool noSection = false;
    int columns = 5;
};

// A store connected to the fake database, for lists loaded from it.
struct DatabaseStore {
    FakeDatabaseFactory factory;
    DataTemplateStore store{"", nullptr, 0, ""};
    DatabaseStore() { store.Database = factory.CreateDatabase("", "test", "u", "p"); }
};

TEST(TemplateListTest, LoadingAndLookup)
{
    const ListCase cases[] = {
        {.what = "empty table: no dummy, lookups report and yield null",
         .database = false,
         .rows = {},
         .records = {},
         .dummy = std::nullopt,
         .lookups = {{5, std::nullopt}, {-1, std::nullopt}},
         .asserts = 2},
        {.what = "a row of ID -1 is the dummy, not a record",
         .database = false,
         .rows = {{1, "one"}, {-1, "none"}, {2, "two"}},
         .records = {1, 2},
         .dummy = "none",
         .lookups = {{-1, "none"}, {7, "none"}, {2, "two"}}},
        {.what = "duplicate IDs: both are records, lookups find the first",
         .database = false,
         .rows = {{3, "first"}, {3, "second"}},
         .records = {3, 3},
         .dummy = std::nullopt,
         .lookups = {{3, "first"}}},
        {.what = "two rows of ID -1: the second is the dummy, -1 finds the first",
         .database = false,
         .rows = {{-1, "a"}, {1, "one"}, {-1, "b"}, {-1, "c"}},
         .records = {1},
         .dummy = "c",
         .lookups = {{-1, "a"}, {9, "c"}}},
        {.what = "cache without the section: empty, no dummy, logged",
         .database = false,
         .rows = {{1, "one"}},
         .records = {},
         .dummy = std::nullopt,
         .lookups = {{1, std::nullopt}},
         .asserts = 1,
         .log = "Template table Thing not loaded (the template cache has no such table)",
         .noSection = true},
        {.what = "cache row that cannot be read: dropped, the table stops, logged",
         .database = false,
         .rows = {{1, "one"}, {2, "two"}, {3, "", true}, {4, "four"}},
         .records = {1, 2},
         .dummy = std::nullopt,
         .lookups = {{2, "two"}},
         .log = "Template table Thing: stopped at row 3 (column 2 (Name) cannot be read as a string); 2 rows kept"},
        {.what = "cache section without columns: no row is read, no endless loop",
         .database = false,
         .rows = {{1, "one"}},
         .records = {},
         .dummy = std::nullopt,
         .lookups = {},
         .log = "stopped at row 1",
         .columns = 0},
        {.what = "sparse IDs out of order",
         .database = true,
         .rows = {{10807, "far"}, {1, "near"}, {2569, "middle"}, {1, "again"}},
         .records = {10807, 1, 2569, 1},
         .dummy = std::nullopt,
         .lookups = {{2569, "middle"}, {1, "near"}, {10807, "far"}, {5, std::nullopt}},
         .asserts = 1},
        {.what = "database rows",
         .database = true,
         .rows = {{1, "one"}, {-1, "none"}, {1, "again"}},
         .records = {1, 1},
         .dummy = "none",
         .lookups = {{1, "one"}, {8, "none"}}},
        {.what = "database failing mid-table: whole rows kept plus a default dummy",
         .database = true,
         .rows = {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}},
         .records = {1, 2},
         .dummy = "",
         .lookups = {{-1, ""}, {3, ""}},
         .log = "Template table Thing: stopped at row 3 (column 4: database error: Incompatible types.); 2 rows "
                "kept, the rest skipped; a default dummy record stands in",
         .failRow = 2,
         .failColumn = 4},
        {.what = "database failing to fetch after its dummy row: the default dummy stands in, -1 finds the row",
         .database = true,
         .rows = {{-1, "row"}, {5, "five"}, {6, "six"}},
         .records = {5},
         .dummy = "",
         .lookups = {{-1, "row"}, {6, ""}},
         .log = "database error: connection lost",
         .failAtFetch = 2},
    };

    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::unique_ptr<linktest::CThingTemplateList> list;
        std::unique_ptr<DatabaseStore> db;
        DbexReader reader;
        if (c.database) {
            db = std::make_unique<DatabaseStore>();
            FakeTable& table = db->factory.Tables["Thing"];
            table = ThingTable(c.rows);
            table.FailAtFetch = c.failAtFetch;
            table.FailAtRow = c.failRow;
            table.FailAtColumn = c.failColumn;
            list = std::make_unique<linktest::CThingTemplateList>(&db->store, nullptr);
            EXPECT_EQ(db->factory.Log.TransactionsLive, 0);
            EXPECT_EQ(db->factory.Log.StatementsLive, 0);
        } else {
            std::vector<uint8_t> cache = ThingCache(c.rows, !c.noSection, c.columns);
            ASSERT_EQ(reader.OpenBuffer(cache.data(), cache.size(), kIdentifier), DBEX_OK);
            list = std::make_unique<linktest::CThingTemplateList>(nullptr, &reader);
        }

        std::vector<int> ids;
        for (const linktest::CThingTemplate* record : list->GetRecords()) {
            ids.push_back(record->ID);
            EXPECT_EQ(record->TemplateId, record->ID);
            EXPECT_EQ(record->Count, record->ID * 10);
        }
        EXPECT_EQ(ids, c.records);
        ASSERT_EQ(list->Dummy != nullptr, c.dummy.has_value());
        if (c.dummy) {
            EXPECT_EQ(list->Dummy->Name, *c.dummy);
            EXPECT_TRUE(IsDummyRecord(*list->Dummy));
            EXPECT_EQ(list->Dummy->TemplateId, -1);
        }
        for (const Lookup& lookup : c.lookups) {
            SCOPED_TRACE(lookup.id);
            const linktest::CThingTemplate* found = list->GetById(lookup.id);
            ASSERT_EQ(found != nullptr, lookup.name.has_value());
            if (found) {
                EXPECT_EQ(found->Name, *lookup.name);
            }
        }
        EXPECT_EQ(GetAssertContext().ReportCount(), c.asserts);
        if (c.asserts) {
            AssertContext::Report report = GetAssertContext().LastReport();
            EXPECT_EQ(report.Text,
                      "Invalid id " + std::to_string(c.lookups.back().id) + ", dummy item does not exist!");
            EXPECT_EQ(report.File, "datalib\\generated\\../TemplateBase");
            EXPECT_EQ(report.Line, 189);
        }
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << (log.Lines.empty() ? "(no log)" : log.Lines.back());
        } else {
            EXPECT_FALSE(log.Contains("Template table"));
        }
        EXPECT_STREQ(list->GetRecordClassName(), "CThingTemplate");
    }
}

TEST(TemplateListTest, RecordsStartValueInitialised)
{
    // NULL columns leave the members as the record's constructor made them.
    DatabaseStore db;
    db.factory.Tables["Owner"].Rows = {{7, FakeValue(), FakeValue(), FakeValue(), FakeValue()}};
    linktest::COwnerTemplateList owners(&db.store, nullptr);
    ASSERT_EQ(owners.Records.size(), 1u);
    const linktest::COwnerTemplate& owner = *owners.Records[0];
    EXPECT_EQ(owner.ID, 7);
    EXPECT_EQ(owner.Name, "");
    EXPECT_EQ(owner.Weight, 0.0f);
    EXPECT_FALSE(owner.Active);
    EXPECT_EQ(owner.Title, "");
    EXPECT_TRUE(owner.ThingByOwner.empty());

    linktest::CThingTemplate thing;
    EXPECT_EQ(thing.OwnerRef, nullptr);
    EXPECT_EQ(thing.PartRef, nullptr);
    EXPECT_EQ(thing.Count, 0);
}

// Writes the four linktest tables; Part has no dummy row.
std::vector<uint8_t> LinkCache()
{
    using namespace linktest;
    DbexWriter writer;
    writer.BeginTable(COwnerTemplateList::Info);
    for (auto [id, name, weight, active] : {std::tuple{1, "alpha", 1.5f, true}, std::tuple{2, "beta", -0.25f, false},
                                            std::tuple{-1, "nobody", 0.0f, false}}) {
        COwnerTemplate owner;
        owner.ID = id;
        owner.Name = name;
        owner.Weight = weight;
        owner.Active = active;
        owner.Title = std::string("title of ") + name;
        WriteRecord(writer, COwnerTemplateList::Table, owner);
    }
    writer.BeginTable(CPartTemplateList::Info);
    for (auto [id, name] : {std::pair{10, "wheel"}, std::pair{11, "wing"}}) {
        CPartTemplate part;
        part.ID = id;
        part.Name = name;
        WriteRecord(writer, CPartTemplateList::Table, part);
    }
    writer.BeginTable(CThingTemplateList::Info);
    // Owner 99 is missing: the Owner dummy. Part 12 is missing and Part has
    // no dummy: the lookup reports and the reference stays empty.
    for (auto [id, owner, part] : {std::tuple{100, 1, 10}, std::tuple{101, 99, 11}, std::tuple{102, 1, 12}}) {
        CThingTemplate thing;
        thing.ID = id;
        thing.Name = "thing" + std::to_string(id);
        thing.Owner = owner;
        thing.Count = id - 100;
        thing.Part = part;
        WriteRecord(writer, CThingTemplateList::Table, thing);
    }
    writer.BeginTable(COwnerPartTemplateList::Info);
    for (auto [id, owner, part] :
         {std::tuple{1, 1, 10}, std::tuple{2, 1, 10}, std::tuple{3, 2, 11}, std::tuple{4, 2, 13}}) {
        COwnerPartTemplate pair;
        pair.ID = id;
        pair.Owner = owner;
        pair.Part = part;
        WriteRecord(writer, COwnerPartTemplateList::Table, pair);
    }
    std::vector<uint8_t> cache;
    EXPECT_TRUE(writer.Finish(kIdentifier, cache)) << writer.Error();
    return cache;
}

TEST(TemplateListTest, WriterAndReaderRoundTrip)
{
    std::vector<uint8_t> cache = LinkCache();
    DbexReader reader;
    ASSERT_EQ(reader.OpenBuffer(cache.data(), cache.size(), kIdentifier), DBEX_OK);
    linktest::TemplateListSet lists;
    lists.CreateLists(nullptr, &reader);

    const linktest::COwnerTemplateList& owners = *lists.GetOwnerList();
    ASSERT_EQ(owners.Records.size(), 2u);
    EXPECT_EQ(owners.Records[0]->Name, "alpha");
    EXPECT_EQ(owners.Records[0]->Weight, 1.5f);
    EXPECT_TRUE(owners.Records[0]->Active);
    EXPECT_EQ(owners.Records[0]->Title, "title of alpha");
    EXPECT_EQ(owners.Records[1]->Weight, -0.25f);
    EXPECT_FALSE(owners.Records[1]->Active);
    ASSERT_NE(owners.Dummy, nullptr);
    EXPECT_EQ(owners.Dummy->Title, "title of nobody");

    // Written back, the lists give the same bytes.
    using namespace linktest;
    DbexWriter again;
    again.BeginTable(COwnerTemplateList::Info);
    for (const COwnerTemplate* owner : owners.Records)
        WriteRecord(again, COwnerTemplateList::Table, *owner);
    WriteRecord(again, COwnerTemplateList::Table, *owners.Dummy);
    again.BeginTable(CPartTemplateList::Info);
    for (const CPartTemplate* part : lists.GetPartList()->Records)
        WriteRecord(again, CPartTemplateList::Table, *part);
    again.BeginTable(CThingTemplateList::Info);
    for (const CThingTemplate* thing : lists.GetThingList()->Records)
        WriteRecord(again, CThingTemplateList::Table, *thing);
    again.BeginTable(COwnerPartTemplateList::Info);
    for (const COwnerPartTemplate* pair : lists.GetOwnerPartList()->Records)
        WriteRecord(again, COwnerPartTemplateList::Table, *pair);
    std::vector<uint8_t> copy;
    ASSERT_TRUE(again.Finish(kIdentifier, copy)) << again.Error();
    EXPECT_EQ(copy, cache);
}

TEST(TemplateListTest, LinkingPassesFillReferencesAndBackLists)
{
    std::vector<uint8_t> cache = LinkCache();
    DbexReader reader;
    ASSERT_EQ(reader.OpenBuffer(cache.data(), cache.size(), kIdentifier), DBEX_OK);
    LogCapture log;
    linktest::TemplateListSet lists;
    lists.CreateLists(nullptr, &reader);
    lists.LinkAll();
    EXPECT_EQ(linktest::TemplateListSet::LinkStepCount, 2);

    const auto& owners = *lists.GetOwnerList();
    const auto& parts = *lists.GetPartList();
    const auto& things = lists.GetThingList()->Records;
    linktest::COwnerTemplate* alpha = owners.Records[0];
    linktest::COwnerTemplate* beta = owners.Records[1];

    EXPECT_EQ(things[0]->OwnerRef, alpha);
    EXPECT_EQ(things[1]->OwnerRef, owners.Dummy); // missing ID: the dummy
    EXPECT_EQ(things[2]->OwnerRef, alpha);
    EXPECT_EQ(alpha->ThingByOwner, (std::vector<linktest::CThingTemplate*>{things[0], things[2]}));
    EXPECT_EQ(owners.Dummy->ThingByOwner, (std::vector<linktest::CThingTemplate*>{things[1]}));
    EXPECT_TRUE(beta->ThingByOwner.empty());

    EXPECT_EQ(things[0]->PartRef, parts.Records[0]);
    EXPECT_EQ(things[2]->PartRef, nullptr); // Part 12 is missing and Part has no dummy

    // Pairs: one entry per row, repeated pairs repeated; a pair with a part
    // that cannot be found is skipped.
    linktest::CPartTemplate* wheel = parts.Records[0];
    linktest::CPartTemplate* wing = parts.Records[1];
    EXPECT_EQ(alpha->PartViaOwnerPart, (std::vector<linktest::CPartTemplate*>{wheel, wheel}));
    EXPECT_EQ(beta->PartViaOwnerPart, (std::vector<linktest::CPartTemplate*>{wing}));
    EXPECT_EQ(wheel->OwnerViaOwnerPart, (std::vector<linktest::COwnerTemplate*>{alpha, alpha}));
    EXPECT_EQ(wing->OwnerViaOwnerPart, (std::vector<linktest::COwnerTemplate*>{beta}));

    // Part 12 once (Thing), Part 13 twice (OwnerPart's reference pass and
    // its pair pass look it up).
    EXPECT_EQ(GetAssertContext().ReportCount(), 3u);
    EXPECT_EQ(GetAssertContext().LastReport().Text, "Invalid id 13, dummy item does not exist!");
}

} // namespace
