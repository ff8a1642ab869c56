#include <gtest/gtest.h>

#include <string>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_xmlstreamout.h"

using namespace qlr;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

struct Output {
    MemoryBuffer buffer;
    CMemoryOutputStream stream{&buffer};
    std::string Text() const
    {
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }
};

} // namespace

TEST(XmlStreamOut, NestedElementsAndAttributes)
{
    Output out;
    XmlStreamOut xml(&out.stream);
    EXPECT_EQ(out.Text(), kDeclaration);
    xml.BeginElement("config");
    xml.BeginElement("video");
    xml.WriteAttribute("width", 800);
    xml.WriteAttribute("gamma", 1.5f);
    xml.WriteAttribute("mode", "full");
    xml.EndElement();
    xml.BeginElement("empty");
    xml.EndElement();
    xml.EndElement();
    EXPECT_EQ(xml.GetDepth(), 0);
    EXPECT_EQ(out.Text(), kDeclaration + " <config>\n"
                                         "  <video width=\"800\" gamma=\"1.500000\" mode=\"full\" />\n"
                                         "  <empty />\n"
                                         "</config>\n");
}

TEST(XmlStreamOut, DataStaysOnTheElementsLine)
{
    Output out;
    XmlStreamOut xml(&out.stream);
    xml.BeginElement("root");
    xml.BeginElement("name");
    xml.WriteData("Tide");
    xml.EndElement();
    xml.WriteData("tail");
    xml.BeginElement("after"); // follows the data on the same line
    xml.EndElement();
    xml.EndElement();
    EXPECT_EQ(out.Text(), kDeclaration + " <root>\n"
                                         // one space less than the start tag
                                         "  <name>Tide </name>\n"
                                         "tail  <after />\n"
                                         "</root>\n");

    Output single;
    XmlStreamOut one(&single.stream);
    one.BeginElement("a");
    one.WriteData("x");
    one.EndElement();
    EXPECT_EQ(single.Text(), kDeclaration + " <a>x</a>\n");
}

TEST(XmlStreamOut, ValuesAndDataAreEscaped)
{
    Output out;
    XmlStreamOut xml(&out.stream);
    xml.BeginElement("e");
    xml.WriteAttribute("v", "say \"a<b\" & 'c'");
    xml.WriteData("1 < 2 && 3 > 2");
    xml.EndElement();
    EXPECT_EQ(out.Text(), kDeclaration + " <e v=\"say &quot;a&lt;b&quot; &amp; &apos;c&apos;\">"
                                         "1 &lt; 2 &amp;&amp; 3 &gt; 2</e>\n");
}

TEST(XmlStreamOut, NestingStopsAtThirtyTwo)
{
    Output out;
    XmlStreamOut xml(&out.stream);
    for (int i = 0; i < XmlStreamOut::MAX_DEPTH; ++i)
        xml.BeginElement("n");
    size_t before = out.buffer.GetSize();
    xml.BeginElement("deep"); // refused with what it holds
    xml.WriteAttribute("a", 1);
    xml.WriteData("lost");
    xml.EndElement();
    EXPECT_EQ(out.buffer.GetSize(), before);
    EXPECT_EQ(xml.GetDepth(), XmlStreamOut::MAX_DEPTH);
    for (int i = 0; i < XmlStreamOut::MAX_DEPTH; ++i)
        xml.EndElement();
    xml.EndElement(); // nothing open: nothing happens
    std::string text = out.Text();
    EXPECT_EQ(text.substr(text.size() - 11), " </n>\n</n>\n");
    EXPECT_EQ(std::string(XmlStreamOut::Indent(40)).size(), 32u);
}
