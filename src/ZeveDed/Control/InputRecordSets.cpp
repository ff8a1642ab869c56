#include "ZeveDed/Control/InputRecordSets.h"

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

bool InputRecordSets::Read(qlr::PacketSerializeInputAdapter& reader, unsigned player)
{
    reader.ReadUByte(); // the packet's own idea of the player is not used
    const unsigned char kind = reader.ReadUByte();
    Set read;
    if (kind == KindControl || kind == KindAnalog) {
        read.common.Read(reader);
        if (kind == KindControl)
            read.control.Read(reader);
        else
            read.analog.Read(reader);
    }
    if (reader.HasError() || player >= Count)
        return false;
    Set& set = m_sets[player];
    if (kind == KindControl || kind == KindAnalog)
        set.common = read.common;
    if (kind == KindControl)
        set.control = read.control;
    else if (kind == KindAnalog)
        set.analog = read.analog;
    return true;
}

void InputRecordSets::Write(qlr::PacketSerializeOutputAdapter& writer, unsigned player, unsigned char kind)
{
    writer.WriteUByte(static_cast<unsigned char>(player));
    Set* set = Get(player);
    if (!set || (kind != KindControl && kind != KindAnalog)) {
        writer.WriteUByte(KindNone);
        return;
    }
    writer.WriteUByte(kind);
    set->common.Write(writer);
    if (kind == KindControl)
        set->control.Write(writer);
    else
        set->analog.Write(writer);
}
