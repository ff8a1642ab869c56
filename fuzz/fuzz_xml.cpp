// Parses arbitrary bytes as an XML file, then prints, copies and parses
// again whatever the parser accepted: a printed document always reads back.
#include <cstddef>
#include <cstdint>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBufferInputStream input(data, static_cast<int>(size));
    TiXmlDocument doc;
    bool loaded = doc.LoadFile(input);
    doc.AttributeValue("video.width");

    MemoryBuffer printed;
    CMemoryOutputStream output(&printed);
    doc.SaveFile(output);

    TiXmlDocument copy(doc);
    CBufferInputStream again(printed.GetData(), static_cast<int>(printed.GetSize()));
    if (!copy.LoadFile(again) && loaded)
        __builtin_trap();
    return 0;
}
