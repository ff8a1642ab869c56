#include "ZeveDed/Control/ControlInputState.h"

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

void ControlInputState::Read(qlr::PacketSerializeInputAdapter& reader)
{
    m_values[2] = reader.ReadFloat();
    m_values[3] = reader.ReadFloat();
}

void ControlInputState::Write(qlr::PacketSerializeOutputAdapter& writer)
{
    writer.WriteFloat(m_values[2]);
    writer.WriteFloat(m_values[3]);
    m_values[3] = 0.0f;
}
