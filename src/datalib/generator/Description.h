// The table description of the game's static data (tables.desc) as the
// generator reads it: one block per table, in the store's order. The format
// is documented at the top of tables.desc.
#pragma once

#include <string>
#include <vector>

namespace datagen {

enum class ColumnKind { Int, Bool, Float, String, Ref };

struct ColumnDesc {
    std::string Name; // as the database and the cache name it
    ColumnKind Kind = ColumnKind::Int;
    std::string Target;   // Ref: the referenced table
    std::string BackList; // Ref: the target's list this column fills; empty for none
    int Line = 0;

    // The record's member for the column's value: the column name, with a
    // leading '_' when it starts with a digit ("1stPower" -> _1stPower).
    std::string Member() const;
    // The pointer that a reference column's linking pass sets: Member() + "Ref".
    std::string RefMember() const { return Member() + "Ref"; }
};

struct BackListDesc {
    std::string Member;
    std::string Element; // the table whose records the list holds
    int Line = 0;
};

// A pass of an association table: for each row, the records that the two
// reference columns name are entered in each other's lists.
struct PairDesc {
    std::string ColumnA;
    std::string ListA; // in A's record, receives B's record
    std::string ColumnB;
    std::string ListB; // in B's record, receives A's record
    int Line = 0;
};

struct TableDesc {
    std::string Name;
    int Line = 0;
    bool HasName = false;
    bool HasTemplateId = false;
    bool Stub = false;
    std::vector<BackListDesc> BackLists;
    std::vector<ColumnDesc> Columns; // after ID and Name, in query order
    std::vector<PairDesc> Pairs;

    bool HasLink() const;
    bool IsAssociation() const { return !Pairs.empty(); }
    const ColumnDesc* FindColumn(const std::string& name) const;
    const BackListDesc* FindBackList(const std::string& member) const;
    std::string RecordClass() const { return "C" + Name + "Template"; }
    std::string ListClass() const { return "C" + Name + "TemplateList"; }
};

struct Description {
    std::string File;
    bool Complete = false;
    int CompleteLine = 0;
    std::vector<TableDesc> Tables;

    const TableDesc* FindTable(const std::string& name) const;
};

// What the complete description must hold.
struct ExpectedCounts {
    int Tables = 88;
    int LinkSteps = 52;
    int WithName = 83;
    int WithTemplateId = 70;
    int Associations = 5;
    int Columns = 912;    // query columns of all tables, ID and Name included
    int References = 181; // reference columns
    int BackLists = 191;  // back-reference lists, pair lists included
    int PairLists = 10;   // lists filled by the pairs of association tables
};

// Reads a description; every problem is appended to `errors` as
// "file:line: table T, column C: message". False when there were any.
bool ParseDescription(const std::string& text, const std::string& file, Description& description,
                      std::vector<std::string>& errors);

// The checks across tables: known targets, back-lists that exist, hold the
// referring table and are filled once, member names that are unique and
// follow the naming scheme; once the description is marked complete, every
// back-list filled, every reference filling one, no stub left, and the
// counts.
bool CheckDescription(const Description& description, const ExpectedCounts& expected,
                      std::vector<std::string>& errors);

struct GeneratedFile {
    std::string Name;
    std::string Text;
};

struct EmitOptions {
    std::string Namespace;                        // empty: the global namespace
    std::string IncludeDir = "datalib/generated"; // how the files include each other
    std::string Source = "tables.desc";           // named in the files' first line
};

// The generated sources: TemplateRecords.h, TemplateLists.h and
// TemplateTables.cpp.
std::vector<GeneratedFile> EmitDescription(const Description& description, const EmitOptions& options);

// The query and the table DDL of a table.
std::string SelectText(const TableDesc& table);
std::string CreateText(const TableDesc& table);

} // namespace datagen
