#include "Description.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

namespace datagen {

bool TableDesc::HasLink() const
{
    if (!Pairs.empty())
        return true;
    for (const ColumnDesc& column : Columns) {
        if (column.Kind == ColumnKind::Ref)
            return true;
    }
    return false;
}

const ColumnDesc* TableDesc::FindColumn(const std::string& name) const
{
    for (const ColumnDesc& column : Columns) {
        if (column.Name == name)
            return &column;
    }
    return nullptr;
}

const BackListDesc* TableDesc::FindBackList(const std::string& member) const
{
    for (const BackListDesc& list : BackLists) {
        if (list.Member == member)
            return &list;
    }
    return nullptr;
}

std::string ColumnDesc::Member() const
{
    if (!Name.empty() && std::isdigit(static_cast<unsigned char>(Name[0])))
        return "_" + Name;
    return Name;
}

const TableDesc* Description::FindTable(const std::string& name) const
{
    for (const TableDesc& table : Tables) {
        if (table.Name == name)
            return &table;
    }
    return nullptr;
}

namespace {

// "file:line: table T, column C: message"
class ErrorList {
public:
    ErrorList(const std::string& file, std::vector<std::string>& errors) : m_File(file), m_Errors(errors) {}

    void Add(int line, const std::string& table, const std::string& column, const std::string& message)
    {
        std::string text = m_File + ":" + std::to_string(line) + ": ";
        if (!table.empty())
            text += "table " + table + (column.empty() ? ": " : ", column " + column + ": ");
        m_Errors.push_back(text + message);
        ++m_Count;
    }
    int Count() const { return m_Count; }

private:
    std::string m_File;
    std::vector<std::string>& m_Errors;
    int m_Count = 0;
};

bool IsIdentifier(const std::string& word)
{
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    for (char c : word) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

// Column names may also start with a digit ("1stPower"); their members get
// a prefix (ColumnDesc::Member).
bool IsColumnName(const std::string& word)
{
    if (word.empty())
        return false;
    for (char c : word) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

std::vector<std::string> SplitWords(const std::string& line)
{
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

const std::map<std::string, ColumnKind> kValueKinds = {
    {"int", ColumnKind::Int},
    {"bool", ColumnKind::Bool},
    {"float", ColumnKind::Float},
    {"string", ColumnKind::String},
};

} // namespace

bool ParseDescription(const std::string& text, const std::string& file, Description& description,
                      std::vector<std::string>& errors)
{
    ErrorList error(file, errors);
    description = Description();
    description.File = file;
    bool completeSeen = false;
    TableDesc* table = nullptr;

    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        const std::string& key = words[0];
        const std::string tableName = table ? table->Name : "";
        auto expectWords = [&](std::size_t count, const char* form) {
            if (words.size() == count)
                return true;
            error.Add(number, tableName, "", "expected \"" + std::string(form) + "\"");
            return false;
        };
        // Every word after the keyword must be a name or "-"; the words at
        // `columnWords` are column names.
        auto expectNames = [&](std::initializer_list<std::size_t> columnWords, const std::string& column) {
            for (std::size_t i = 1; i < words.size(); ++i) {
                bool isColumn = std::find(columnWords.begin(), columnWords.end(), i) != columnWords.end();
                if (!(isColumn ? IsColumnName(words[i]) : IsIdentifier(words[i])) && words[i] != "-") {
                    error.Add(number, tableName, column, "\"" + words[i] + "\" is not a name");
                    return false;
                }
            }
            return true;
        };

        if (!table) {
            if (key == "complete") {
                if (!expectWords(2, "complete yes|no"))
                    continue;
                if (completeSeen || !description.Tables.empty())
                    error.Add(number, "", "", "\"complete\" must stand once, before the first table");
                if (words[1] != "yes" && words[1] != "no")
                    error.Add(number, "", "", "\"complete\" takes yes or no");
                completeSeen = true;
                description.Complete = words[1] == "yes";
                description.CompleteLine = number;
            } else if (key == "table") {
                if (!expectWords(2, "table <Name>") || !expectNames({}, ""))
                    continue;
                if (words[1] == "-") {
                    error.Add(number, "", "", "a table needs a name");
                    continue;
                }
                description.Tables.emplace_back();
                table = &description.Tables.back();
                table->Name = words[1];
                table->Line = number;
            } else {
                error.Add(number, "", "", "\"" + key + "\" outside a table block (expected \"table <Name>\")");
            }
            continue;
        }

        if (key == "end") {
            expectWords(1, "end");
            table = nullptr;
        } else if (key == "table") {
            error.Add(number, tableName, "", "block not closed with \"end\" before the next table");
            table = nullptr;
            // Read the new block all the same, so its own errors show too.
            if (words.size() == 2 && IsIdentifier(words[1])) {
                description.Tables.emplace_back();
                table = &description.Tables.back();
                table->Name = words[1];
                table->Line = number;
            }
        } else if (key == "name" || key == "templateid" || key == "stub") {
            if (!expectWords(1, key.c_str()))
                continue;
            bool& flag = key == "name" ? table->HasName : key == "templateid" ? table->HasTemplateId : table->Stub;
            if (flag)
                error.Add(number, tableName, "", "\"" + key + "\" given twice");
            if (key != "stub" && !table->Columns.empty())
                error.Add(number, tableName, "", "\"" + key + "\" must come before the columns");
            flag = true;
        } else if (key == "backlist") {
            if (!expectWords(3, "backlist <Member> <Table>") || !expectNames({}, ""))
                continue;
            table->BackLists.push_back({words[1], words[2], number});
        } else if (kValueKinds.count(key)) {
            if (!expectWords(2, (key + " <Column>").c_str()) || !expectNames({1}, words[1]))
                continue;
            table->Columns.push_back({words[1], kValueKinds.at(key), "", "", number});
        } else if (key == "ref") {
            if (!expectWords(4, "ref <Column> <Table> <BackList or ->") || !expectNames({1}, words[1]))
                continue;
            table->Columns.push_back({words[1], ColumnKind::Ref, words[2], words[3] == "-" ? "" : words[3], number});
        } else if (key == "pair") {
            if (!expectWords(5, "pair <ColumnA> <ListInA> <ColumnB> <ListInB>") || !expectNames({1, 3}, ""))
                continue;
            table->Pairs.push_back({words[1], words[2], words[3], words[4], number});
        } else if (key == "complete") {
            error.Add(number, tableName, "", "\"complete\" must stand before the first table");
        } else {
            error.Add(number, tableName, "", "unknown keyword \"" + key + "\"");
        }
    }
    if (table)
        error.Add(number, table->Name, "", "block not closed with \"end\" at the end of the file");
    if (!completeSeen)
        error.Add(1, "", "", "missing \"complete yes|no\" before the first table");
    return error.Count() == 0;
}

namespace {

// Every member of a record, for the uniqueness check.
void CheckMembers(const TableDesc& table, ErrorList& error)
{
    std::map<std::string, int> members = {{"ID", table.Line}};
    if (table.HasName)
        members["Name"] = table.Line;
    if (table.HasTemplateId)
        members["TemplateId"] = table.Line;
    if (table.HasTemplateId && !table.HasName)
        error.Add(table.Line, table.Name, "", "\"templateid\" without \"name\"");

    auto add = [&](const std::string& member, int line, const std::string& column) {
        if (!members.emplace(member, line).second)
            error.Add(line, table.Name, column,
                      "member " + member + " is already defined (line " + std::to_string(members[member]) + ")");
    };
    for (const ColumnDesc& column : table.Columns) {
        add(column.Member(), column.Line, column.Name);
        if (column.Kind == ColumnKind::Ref)
            add(column.RefMember(), column.Line, column.Name);
    }
    for (const BackListDesc& list : table.BackLists)
        add(list.Member, list.Line, "");
}

} // namespace

bool CheckDescription(const Description& description, const ExpectedCounts& expected,
                      std::vector<std::string>& errors)
{
    ErrorList error(description.File, errors);

    std::map<std::string, const TableDesc*> tables;
    for (const TableDesc& table : description.Tables) {
        auto [it, added] = tables.emplace(table.Name, &table);
        if (!added)
            error.Add(table.Line, table.Name, "",
                      "the table is described twice (first at line " + std::to_string(it->second->Line) + ")");
    }
    for (const TableDesc& table : description.Tables)
        CheckMembers(table, error);

    // Who fills each back-list: "Table.Member" -> line of the filler.
    std::map<std::string, int> filled;
    auto fill = [&](const TableDesc& table, const std::string& column, int line, const TableDesc& target,
                    const std::string& member, const std::string& element, const std::string& scheme) {
        const BackListDesc* list = target.FindBackList(member);
        if (!list) {
            error.Add(line, table.Name, column,
                      "back-list " + member + " is missing: declare \"backlist " + member + " " + element +
                          "\" in table " + target.Name);
            return;
        }
        if (list->Element != element)
            error.Add(line, table.Name, column,
                      "back-list " + target.Name + "." + member + " holds " + list->Element + " records, not " +
                          element);
        if (member != scheme)
            error.Add(line, table.Name, column, "back-list " + member + " should be named " + scheme);
        auto [it, added] = filled.emplace(target.Name + "." + member, line);
        if (!added)
            error.Add(line, table.Name, column,
                      "back-list " + target.Name + "." + member + " is filled twice (also at line " +
                          std::to_string(it->second) + ")");
    };

    for (const TableDesc& table : description.Tables) {
        for (const BackListDesc& list : table.BackLists) {
            if (!tables.count(list.Element))
                error.Add(list.Line, table.Name, "",
                          "back-list " + list.Member + " holds unknown table " + list.Element);
        }
        for (const ColumnDesc& column : table.Columns) {
            if (column.Kind != ColumnKind::Ref)
                continue;
            auto target = tables.find(column.Target);
            if (target == tables.end()) {
                error.Add(column.Line, table.Name, column.Name, "refers to unknown table " + column.Target);
                continue;
            }
            if (!column.BackList.empty())
                fill(table, column.Name, column.Line, *target->second, column.BackList, table.Name,
                     table.Name + "By" + column.Name);
        }
        for (const PairDesc& pair : table.Pairs) {
            const ColumnDesc* a = table.FindColumn(pair.ColumnA);
            const ColumnDesc* b = table.FindColumn(pair.ColumnB);
            bool usable = true;
            for (const auto& [name, column] : {std::pair{pair.ColumnA, a}, std::pair{pair.ColumnB, b}}) {
                if (!column || column->Kind != ColumnKind::Ref) {
                    error.Add(pair.Line, table.Name, name, "a pair needs two reference columns of the table");
                    usable = false;
                } else if (!tables.count(column->Target)) {
                    usable = false; // reported with the column
                }
            }
            if (!usable)
                continue;
            const TableDesc& targetA = *tables[a->Target];
            const TableDesc& targetB = *tables[b->Target];
            fill(table, pair.ColumnA, pair.Line, targetA, pair.ListA, targetB.Name,
                 targetB.Name + "Via" + table.Name);
            fill(table, pair.ColumnB, pair.Line, targetB, pair.ListB, targetA.Name,
                 targetA.Name + "Via" + table.Name);
        }
    }

    if (description.Complete) {
        int line = description.CompleteLine;
        for (const TableDesc& table : description.Tables) {
            if (table.Stub)
                error.Add(table.Line, table.Name, "", "still a stub in a complete description");
            for (const ColumnDesc& column : table.Columns) {
                if (column.Kind == ColumnKind::Ref && column.BackList.empty())
                    error.Add(column.Line, table.Name, column.Name,
                              "fills no back-list of " + column.Target +
                                  " (in a complete description every "
                                  "reference fills one)");
            }
            for (const BackListDesc& list : table.BackLists) {
                if (!filled.count(table.Name + "." + list.Member))
                    error.Add(list.Line, table.Name, "", "back-list " + list.Member + " is filled by no reference");
            }
        }
        int links = 0, names = 0, ids = 0, associations = 0, columns = 0, references = 0, backLists = 0,
            pairLists = 0;
        for (const TableDesc& table : description.Tables) {
            links += table.HasLink();
            names += table.HasName;
            ids += table.HasTemplateId;
            associations += table.IsAssociation();
            columns += 1 + table.HasName + static_cast<int>(table.Columns.size());
            for (const ColumnDesc& column : table.Columns)
                references += column.Kind == ColumnKind::Ref;
            backLists += static_cast<int>(table.BackLists.size());
            pairLists += 2 * static_cast<int>(table.Pairs.size());
        }
        auto count = [&](int have, int want, const char* what) {
            if (have != want)
                error.Add(line, "", "",
                          "a complete description has " + std::to_string(want) + " " + what + ", this one " +
                              std::to_string(have));
        };
        count(static_cast<int>(description.Tables.size()), expected.Tables, "tables");
        count(links, expected.LinkSteps, "tables with a linking step");
        count(names, expected.WithName, "tables with Name");
        count(ids, expected.WithTemplateId, "tables with TemplateId");
        count(associations, expected.Associations, "association tables");
        count(columns, expected.Columns, "columns");
        count(references, expected.References, "reference columns");
        count(backLists, expected.BackLists, "back-lists");
        count(pairLists, expected.PairLists, "pair lists");
    }
    if (description.Tables.empty())
        error.Add(1, "", "", "the description holds no table");
    return error.Count() == 0;
}

} // namespace datagen
