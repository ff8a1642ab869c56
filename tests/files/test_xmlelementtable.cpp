#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

using TableElement = XmlElementTable::Element;

// The first child's text as a document holds it.
const char* TreeText(const TiXmlElement* e)
{
    const TiXmlNode* first = e->FirstChild();
    return first && first->ToText() ? first->ToText()->Value() : nullptr;
}

std::string Described(const char* text)
{
    return text ? "'" + std::string(text) + "'" : "null";
}

// The table's element answers what the document's does, all the way down.
void ExpectSameElements(const TiXmlElement* tree, const TableElement* table, const std::string& where)
{
    ASSERT_TRUE(tree && table) << where;
    EXPECT_STREQ(table->Value(), tree->Value()) << where;
    EXPECT_EQ(Described(table->text), Described(TreeText(tree))) << where << " <" << tree->Value() << ">";
    uint n = 0;
    for (const TiXmlAttribute* a = tree->FirstAttribute(); a; a = a->Next(), ++n) {
        ASSERT_LT(n, table->attributeCount) << where;
        EXPECT_STREQ(table->attributes[n].name, a->Name()) << where;
        EXPECT_STREQ(table->attributes[n].value, a->Value()) << where;
        EXPECT_STREQ(table->Attribute(a->Name()), tree->Attribute(a->Name(), static_cast<const char*>(nullptr)).cstr())
            << where;
    }
    EXPECT_EQ(table->attributeCount, n) << where;
    const TiXmlElement* treeChild = tree->FirstChildElement();
    const TableElement* tableChild = table->FirstChildElement();
    for (; treeChild && tableChild;
         treeChild = treeChild->NextSiblingElement(), tableChild = tableChild->NextSiblingElement()) {
        ExpectSameElements(treeChild, tableChild, where + "/" + tree->Value());
        // The named walks agree as well.
        EXPECT_EQ(tableChild->NextSiblingElement(tableChild->Value()) != nullptr,
                  treeChild->NextSiblingElement(treeChild->Value()) != nullptr)
            << where;
    }
    EXPECT_EQ(treeChild == nullptr, tableChild == nullptr) << where << ": the number of children differs";
}

TEST(XmlElementTable, PlainDocumentsReadAsTheDocumentReadsThem)
{
    const char* documents[] = {
        "<a/>",
        "  \n<root><b x='1' y=\"two words\"/><c>text</c></root>\n",
        // A repeated attribute keeps its place and takes the last value.
        "<r><p name='a' index='1' name='b'/></r>",
        // Texts: condensed, first child only, blank ones dropped, a comment
        // or element first gives none.
        ("<r><anm id='x'>  two \t\n words  </anm><anm id='y'><!-- c --> text</anm><anm id='z'>  <q/>later</anm>"
         "<anm id='w'>first<q/>second</anm><anm id='v'></anm><anm id='u'>a>b</anm></r>"),
        // Comments at either level, markup characters inside quotes, white
        // space around the equals sign, names with the other name bytes.
        "<!-- head --><r:x a-b.c = 'x<y>z' _d=\"'\"><!--in--><e\xC3\xA9/></r:x><!-- tail -->trailing text",
        // Elements of the document's level after the first.
        "<first/><second a='1'><x/></second>",
        "<r>\r\n<x a='1'/>\r</r>",
    };
    for (const char* text : documents) {
        TiXmlDocument document;
        document.Parse(text);
        ASSERT_FALSE(document.Error()) << text << ": " << document.ErrorDesc();
        XmlElementTable table;
        ASSERT_TRUE(table.Parse(text)) << text;
        ExpectSameElements(document.RootElement(), table.Root(), text);
    }
}

TEST(XmlElementTable, DeclinesWhatItDoesNotReadAndEveryBrokenDocument)
{
    const char* declined[] = {
        // Well formed, but beyond the table: left to the document.
        "<?xml version='1.0'?><a/>",
        "\xEF\xBB\xBF<a/>",
        "<a x='&amp;'/>",
        "<a>fish &amp; chips</a>",
        "<a><!-- &lt; --></a>",
        "<a><![CDATA[x]]></a>",
        "<!DOCTYPE a><a/>",
        "<a x=1/>",
        "<!-- only a comment -->",
        "",
        "   ",
        "text",
        // Broken: the document reports these.
        "<a>",
        "<a><b></a>",
        "<a></A>",
        "<a x='1></a>",
        "<a x></a>",
        "<a x='1'",
        "<a/",
        "<a 1='x'/>",
        "<a>text",
        "<a><!-- open</a>",
        "<a",
    };
    for (const char* text : declined) {
        XmlElementTable table;
        EXPECT_FALSE(table.Parse(text)) << text;
        EXPECT_EQ(table.Root(), nullptr) << text;
    }
    // Deeper than the table's limit.
    std::string deep;
    for (uint i = 0; i <= XmlElementTable::MAX_DEPTH; ++i)
        deep += "<d>";
    for (uint i = 0; i <= XmlElementTable::MAX_DEPTH; ++i)
        deep += "</d>";
    XmlElementTable table;
    EXPECT_FALSE(table.Parse(deep.c_str()));
}

TEST(XmlElementTable, WhiteSpaceKeptWholeIsLeftToTheDocument)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    XmlElementTable table;
    const bool read = table.Parse("<a>x  y</a>");
    TiXmlBase::SetCondenseWhiteSpace(true);
    EXPECT_FALSE(read);
}

TEST(XmlElementTable, FilesHaveTheirLineEndsMadeLikeTheDocuments)
{
    TempFolder folder;
    const std::string path = folder.File("skeletons.xml");
    const std::string text = "<skeletons>\r\n<skeleton name='a\r\nb'>\rtwo\r\n\r\nlines</skeleton>\r\n</skeletons>\r\n";
    std::ofstream(path, std::ios::binary) << text;
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path.c_str()));
    XmlElementTable table;
    ASSERT_TRUE(table.LoadFile(path.c_str()));
    ExpectSameElements(document.RootElement(), table.Root(), path);
    EXPECT_STREQ(table.Root()->FirstChildElement("skeleton")->Attribute("name"), "a\nb");

    EXPECT_FALSE(table.LoadFile(folder.File("missing.xml").c_str()));
    EXPECT_EQ(table.Root(), nullptr);
    EXPECT_FALSE(table.LoadFile(nullptr));
}

} // namespace
