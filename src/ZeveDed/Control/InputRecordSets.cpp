#include "ZeveDed/Control/InputRecordSets.h"

#include <algorithm>
#include <cmath>

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

bool InputRecordSets::Read(qlr::PacketSerializeInputAdapter& reader, unsigned player)
{
    // The packet's own idea of the player is not used, but one that names
    // no slot marks a broken packet.
    const unsigned char named = reader.ReadUByte();
    const unsigned char kind = reader.ReadUByte();
    Set read;
    if (kind == KindControl || kind == KindAnalog) {
        read.common.Read(reader);
        if (kind == KindControl)
            read.control.Read(reader);
        else
            read.analog.Read(reader);
    }
    if (reader.HasError() || player >= Count || named >= Count)
        return false;
    if (kind == KindControl || kind == KindAnalog) {
        if (!read.common.CheckReceived())
            return false;
    }
    if (kind == KindControl) {
        const float pitch = read.control.Get(2), rate = read.control.Get(3);
        if (!std::isfinite(pitch) || !std::isfinite(rate))
            return false;
        read.control.Set(2, std::clamp(pitch, -1.0f, 1.0f));
        read.control.Set(3, std::clamp(rate, -1.0f, 1.0f));
    } else if (kind == KindAnalog) {
        if (!std::isfinite(read.analog.GetFirst()) || !std::isfinite(read.analog.GetSecond()))
            return false;
    }
    Set& set = m_sets[player];
    if (kind == KindControl || kind == KindAnalog) {
        // The axes driven by the sender's keys stay those of the slot.
        set.common.TakeReceived(read.common);
    }
    if (kind == KindControl) {
        set.control.Set(2, read.control.Get(2));
        set.control.Set(3, read.control.Get(3));
    } else if (kind == KindAnalog) {
        set.analog = read.analog;
    }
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
