#include "ZeveDed/Session/SaveGameBlocks.h"

#include <string>

#include "common/qlr_stream.h"

namespace {

constexpr qlr::uchar kNoIslandNumber = 255;

// A string of the block; false (and nothing kept) when the stream has none.
bool ReadBlockString(qlr::SerializeInputAdapter& in, std::string& text)
{
    const char* read = in.ReadString();
    if (!read || in.HasReadError())
        return false;
    text = read;
    return true;
}

qlr::uchar IslandByte(int island)
{
    return island >= 0 && island < kNoIslandNumber ? static_cast<qlr::uchar>(island) : kNoIslandNumber;
}

int IslandOfByte(qlr::uchar number)
{
    return number == kNoIslandNumber ? -1 : number;
}

} // namespace

void SaveGameBlocks::WriteMusic(qlr::SerializeOutputAdapter& out, const MusicPlayer::SavedState& state)
{
    out.WriteString(state.track.c_str());
    out.WriteString(state.nextTrack.c_str());
    out.WriteBool(state.playing);
    out.WriteBool(state.paused);
    out.WriteFloat(state.fade);
    out.WriteFloat(state.time);
    out.WriteFloat(state.position);
    out.WriteUInt8(state.mode);
    out.WriteUInt8(state.loop);
}

bool SaveGameBlocks::ReadMusic(qlr::SerializeInputAdapter& in, MusicPlayer::SavedState& state)
{
    MusicPlayer::SavedState read;
    if (!ReadBlockString(in, read.track) || !ReadBlockString(in, read.nextTrack))
        return false;
    read.playing = in.ReadBool();
    read.paused = in.ReadBool();
    read.fade = in.ReadFloat();
    read.time = in.ReadFloat();
    read.position = in.ReadFloat();
    read.mode = in.ReadUInt8();
    read.loop = in.ReadUInt8();
    if (in.HasReadError())
        return false;
    state = read;
    return true;
}

void SaveGameBlocks::WriteEnvironment(qlr::SerializeOutputAdapter& out, const EnvironmentManager::SavedState& state)
{
    out.WriteBool(state.indoor);
    out.WriteUInt32(state.mode);
    out.WriteUInt32(state.value);
    out.WriteString(state.name.c_str());
}

bool SaveGameBlocks::ReadEnvironment(qlr::SerializeInputAdapter& in, EnvironmentManager::SavedState& state)
{
    EnvironmentManager::SavedState read;
    read.indoor = in.ReadBool();
    read.mode = in.ReadUInt32();
    read.value = in.ReadUInt32();
    if (in.HasReadError() || !ReadBlockString(in, read.name))
        return false;
    state = read;
    return true;
}

void SaveGameBlocks::WriteTimeWarp(qlr::SerializeOutputAdapter& out, const TimeWarpController::SavedState& state)
{
    out.WriteFloat(state.factor);
    out.WriteInt32(state.state);
    out.WriteFloat(state.from);
    out.WriteFloat(state.progress);
    out.WriteUInt32(state.pending);
    out.WriteBool(state.timed);
    out.WriteUInt8(IslandByte(state.island));
    out.WriteUInt8(IslandByte(state.otherIsland));
}

bool SaveGameBlocks::ReadTimeWarp(qlr::SerializeInputAdapter& in, TimeWarpController::SavedState& state)
{
    TimeWarpController::SavedState read;
    read.factor = in.ReadFloat();
    read.state = in.ReadInt32();
    read.from = in.ReadFloat();
    read.progress = in.ReadFloat();
    read.pending = in.ReadUInt32();
    read.timed = in.ReadBool();
    read.island = IslandOfByte(in.ReadUInt8());
    read.otherIsland = IslandOfByte(in.ReadUInt8());
    if (in.HasReadError())
        return false;
    state = read;
    return true;
}

bool SaveGameBlocks::Fits(qlr::SerializeInputAdapter& in, qlr::uint count, qlr::uint valueSize)
{
    const int rest = in.GetStream() ? in.GetStream()->GetSize() : -1;
    return rest >= 0 && valueSize > 0 && count <= static_cast<qlr::uint>(rest) / valueSize;
}
