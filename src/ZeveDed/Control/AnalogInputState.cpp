#include "ZeveDed/Control/AnalogInputState.h"

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

void AnalogInputState::Read(qlr::PacketSerializeInputAdapter& reader)
{
    m_first = reader.ReadFloat();
    m_second = reader.ReadFloat();
}

void AnalogInputState::Write(qlr::PacketSerializeOutputAdapter& writer)
{
    writer.WriteFloat(m_first);
    writer.WriteFloat(m_second);
    m_first = m_second = 0.0f;
}
