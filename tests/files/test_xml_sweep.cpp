// Allocation-failure sweeps over the XML reader and writer and the string
// table loader: every heap request of the operation is refused once, and each
// run must end with the unfailed run's result or a reported failure, giving
// back every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_refcount.h"
#include "common/qlr_stream.h"
#include "files/qlr_stringtable.h"
#include "files/qlr_xml.h"
#include "support/alloc_sweep.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

// Collects printed bytes in a std::string: no engine memory, so printing a
// document to it cannot be refused.
class StringOutput : public COutputStream {
public:
    bool IsOpen() const override { return true; }
    int Seek(int position) override { return position; }
    int GetCurrentPosition() override { return static_cast<int>(text.size()); }
    void Close() override {}
    int Write(const void* buffer, int count) override
    {
        text.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
        return count;
    }
    std::string text;
};

// The document as printed, the result of a run that read it.
SweepOutcome Printed(const TiXmlDocument& doc)
{
    StringOutput out;
    doc.Print(out, 0);
    return SweepOutcome::Result(out.text);
}

// Runs the operation on a new thread: the XML work buffers of a thread start
// empty and are given back when it ends, so their growth is swept too.
template <class Operation> SweepOutcome OnNewThread(Operation operation)
{
    SweepOutcome outcome;
    std::thread([&] { outcome = operation(); }).join();
    return outcome;
}

// Every kind of node, references, a repeated attribute, CR LF line ends and
// texts long enough to make the work buffers grow and to fill a few of the
// blocks the document keeps its texts in.
std::string Document()
{
    std::string long_text;
    for (int i = 0; i < 400; ++i)
        long_text += "word &amp; &lt;tag&gt; &#x41;&#66; \xC3\xA9 ";
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<!DOCTYPE settings>\r\n"
           "<!-- a comment -->\r\n"
           "<settings name=\"main\" version='2' plain=bare>\r\n"
           "  <video width=\"800\" height=\"600\" title=\"" +
           long_text +
           "\" width=\"1024\"/>\r\n"
           "  <text>" +
           long_text +
           "</text>\r\n"
           "  <code><![CDATA[if (a < b) { x = \"&\"; }]]></code>\r\n"
           "  <mixed>one<b>two</b>three<?pi x?></mixed>\r\n"
           "</settings>\r\n";
}

// The document above, read unfailed.
void LoadDocument(TiXmlDocument& doc)
{
    const std::string text = Document();
    CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(doc.LoadFile(stream)) << doc.ErrorDesc();
}

TEST(XmlSweep, LoadFailsWithItsErrorOrReadsTheSameDocument)
{
    const std::string text = Document();
    auto report = RunAllocationSweep([&text] {
        return OnNewThread([&text] {
            TiXmlDocument doc;
            CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
            if (!doc.LoadFile(stream)) {
                // A refusal is reported as such and leaves nothing behind;
                // anything else shows up as a different result.
                if (doc.ErrorId() != TiXmlBase::XML_ERROR_OUT_OF_MEMORY || doc.FirstChild())
                    return SweepOutcome::Result(std::string("error ") + std::to_string(doc.ErrorId()) +
                                                (doc.FirstChild() ? " with nodes" : ""));
                if (std::string(doc.ErrorDesc()) != TiXmlBase::errorString[TiXmlBase::XML_ERROR_OUT_OF_MEMORY])
                    return SweepOutcome::Result(std::string("description ") + doc.ErrorDesc());
                return SweepOutcome::Failed();
            }
            return Printed(doc);
        });
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.runs, 20);
    std::printf("XML load: %d runs, %d failures\n", report.runs, report.failures);
}

TEST(XmlSweep, ParseOfAnotherTextAddsNothingWhenRefused)
{
    // Parse appends to what the document holds: a refused parse takes back
    // only what it added.
    const std::string text = Document();
    auto report = RunAllocationSweep([&text] {
        return OnNewThread([&text] {
            TiXmlDocument doc;
            TiXmlNode* kept = doc.LinkEndChild(new TiXmlComment("kept"));
            if (!kept || std::string(kept->Value()) != "kept")
                return SweepOutcome::Failed(); // refused before the parse
            if (!doc.Parse(text.c_str()) && doc.ErrorId() == TiXmlBase::XML_ERROR_OUT_OF_MEMORY) {
                if (doc.FirstChild() != doc.LastChild() || !doc.FirstChild() || !doc.FirstChild()->ToComment())
                    return SweepOutcome::Result("a refused parse left nodes behind");
                return SweepOutcome::Failed();
            }
            return Printed(doc);
        });
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.runs, 20);
}

TEST(XmlSweep, SaveFailsOrWritesTheSameBytes)
{
    TiXmlDocument doc;
    ASSERT_NO_FATAL_FAILURE(LoadDocument(doc));
    auto report = RunAllocationSweep([&doc] {
        return OnNewThread([&doc] {
            MemoryBuffer buffer(16);
            CMemoryOutputStream out(&buffer);
            if (!doc.SaveFile(out))
                return SweepOutcome::Failed();
            return SweepOutcome::Result(
                std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()));
        });
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.runs, 0);
    std::printf("XML save: %d runs, %d failures\n", report.runs, report.failures);
}

TEST(XmlSweep, CloneAnswersNullOrTheWholeTree)
{
    // Every kind of node: a copy that memory cut short (a text, an
    // attribute or a child missing) is no copy at all.
    TiXmlDocument doc;
    ASSERT_NO_FATAL_FAILURE(LoadDocument(doc));
    auto report = RunAllocationSweep([&doc] {
        return OnNewThread([&doc] {
            TiXmlNode* copy = doc.Clone();
            if (!copy)
                return SweepOutcome::Failed();
            SweepOutcome printed = Printed(*copy->ToDocument());
            delete copy;
            return printed;
        });
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.failures, 10);
}

TEST(XmlSweep, SetAttributeAnswersNullOrStoresNameAndValue)
{
    // Each set either answers the stored value or answers null with error 3:
    // a refused attribute never stands in the set half made.
    auto report = RunAllocationSweep([] {
        TiXmlDocument doc;
        auto* root = new TiXmlElement("settings");
        if (!root || std::string(root->Value()) != "settings") {
            delete root;
            return SweepOutcome::Failed();
        }
        doc.LinkEndChild(root);
        const char* pairs[][2] = {{"width", "1024"},
                                  {"height", "768"},
                                  {"title", "Tide &amp; <game>"},
                                  {"width", "a longer value than the first one"},
                                  {"mode", ""}};
        for (const auto& pair : pairs) {
            CStr stored = root->SetAttribute(pair[0], pair[1]);
            if (stored.IsNull()) {
                if (doc.ErrorId() != TiXmlBase::XML_ERROR_OUT_OF_MEMORY)
                    return SweepOutcome::Result("a refused set without error 3");
                return SweepOutcome::Failed();
            }
            if (std::string(stored.cstr()) != pair[1])
                return SweepOutcome::Result(std::string("set ") + pair[0] + " answered " + stored.cstr());
        }
        return Printed(doc);
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.runs, 5);
}

// Everything a loaded table answers, as one text.
std::string Describe(StringTableImpl* table)
{
    std::string out = std::string("project ") + table->GetProjectName() + "\n";
    for (int i = 0; i < table->GetNumStrings(); ++i) {
        CStr key;
        const wchar* text = nullptr;
        table->GetString(i, &key, &text);
        out += std::to_string(i) + " " + key.cstr() + " =";
        for (const wchar* c = text; c && *c; ++c)
            out += " " + std::to_string(*c);
        out += " find " + std::to_string(table->FindString(key.cstr()));
        for (int p = 0; p < table->GetNumProperties(); ++p)
            if (const char* value = table->GetPropertyText(i, p))
                out += std::string(" ") + table->GetPropertyDef(p)->m_Name + "=" + value;
        out += "\n";
    }
    for (int c = 0;; ++c) {
        CStr name;
        table->GetContainerName(&name, c);
        if (name.IsNull())
            break;
        out += std::string("container ") + name.cstr() + " parent " + std::to_string(table->GetContainerParent(c)) +
               " strings";
        for (int s = 0; s < table->GetContainerNumStrings(c); ++s) {
            CStr key;
            table->GetContainerStringKey(&key, c, s);
            out += std::string(" ") + key.cstr();
        }
        out += "\n";
    }
    return out;
}

TEST(XmlSweep, StringTableLoadFailsOrReadsTheSameTable)
{
    const std::string file = std::string(QLR_TEST_DATA_DIR) + "/files/strings_two_languages.xml";
    for (bool compact : {true, false}) {
        auto report = RunAllocationSweep([&file, compact] {
            return OnNewThread([&file, compact] {
                auto* table = static_cast<StringTableImpl*>(CreateStringTable(compact));
                if (!table)
                    return SweepOutcome::Failed();
                int sound = table->AddProperty(
                    BaseVariableDef(DVT_STRING, "sound", nullptr, "editbox", nullptr, nullptr, nullptr));
                SweepOutcome outcome;
                if (sound < 0) {
                    outcome = SweepOutcome::Failed();
                } else if (table->Load(file.c_str(), "english") == 0) {
                    // A failed load leaves an empty table.
                    CStr root;
                    table->GetContainerName(&root, 0);
                    outcome = table->GetNumStrings() == 0 && root.IsNull()
                                  ? SweepOutcome::Failed()
                                  : SweepOutcome::Result("a failed load kept strings or containers");
                } else {
                    outcome = SweepOutcome::Result(Describe(table));
                }
                ReleaseRef(table);
                return outcome;
            });
        });
        EXPECT_TRUE(report.ok) << (compact ? "compact: " : "editable: ") << report.problem;
        EXPECT_GT(report.runs, 20);
        std::printf("String table load (%s): %d runs, %d failures\n", compact ? "compact" : "editable", report.runs,
                    report.failures);
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(XmlSweep, StringTableSaveWritesTheWholeFileOrLeavesItAsItWas)
{
    const std::string original = ReadAll(std::string(QLR_TEST_DATA_DIR) + "/files/strings_two_languages.xml");
    TempFolder folder;
    const std::string path = folder.File("strings.xml");
    auto report = RunAllocationSweep([&original, &path] {
        return OnNewThread([&original, &path] {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
            auto* table = static_cast<StringTableImpl*>(CreateStringTable(false));
            if (!table)
                return SweepOutcome::Failed();
            SweepOutcome outcome = SweepOutcome::Failed();
            if (table->AddProperty(
                    BaseVariableDef(DVT_STRING, "sound", nullptr, nullptr, nullptr, nullptr, nullptr)) >= 0 &&
                table->Load(path.c_str(), "English") > 0 &&
                table->ModifyTextByKey("cafe", u"Caf\u00E9 cr\u00E8me") && table->ModifyComment(0, u"Title") &&
                table->AddString(0, "New_Key", u"Neu", u"added") >= 0) {
                int added = table->FindString("new_key");
                table->SetPropertyText(added, table->FindProperty("sound"), "new.snd");
                if (!table->GetPropertyText(added, table->FindProperty("sound"))) {
                    ReleaseRef(table);
                    return SweepOutcome::Failed(); // the value was refused
                }
                table->Save(path.c_str(), "French");
                // A refused save leaves the file as it was.
                std::string written = ReadAll(path);
                if (written != original)
                    outcome = SweepOutcome::Result(written);
            }
            ReleaseRef(table);
            return outcome;
        });
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.runs, 20);
    std::printf("String table save: %d runs, %d failures\n", report.runs, report.failures);
}

} // namespace
