#include "resources/qlr_lipsyncdef.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_iff.h"
#include "files/qlr_tparser.h"

namespace qlr {

namespace {

constexpr uint kChannelRecord = 16;
constexpr uint kNameBytes = 12;
constexpr uint kKeyRecord = 8;
constexpr float kRampStep = 50.0f;

uint ReadBE32(const uchar* b)
{
    return (uint(b[0]) << 24) | (uint(b[1]) << 16) | (uint(b[2]) << 8) | uint(b[3]);
}

uint ReadLE32(const uchar* b)
{
    return uint(b[0]) | (uint(b[1]) << 8) | (uint(b[2]) << 16) | (uint(b[3]) << 24);
}

// Reads exactly count bytes; false when the stream ends first.
bool ReadAll(CInputStream* stream, void* buffer, uint count)
{
    return count == 0 || stream->Read(buffer, int(count)) == int(count);
}

// Stores a time by its low 16 bits: keys live in 0..65535 ms.
ushort Low16(long long t)
{
    return static_cast<ushort>(static_cast<unsigned long long>(t) & 0xFFFF);
}

// A number token, with a leading minus token taken into it. The cursor ends
// on the token after the number. `text` receives the number's text.
bool ReadNumberText(CParser& parser, bool& negative, const char*& text)
{
    negative = false;
    if (parser.EndOfLine())
        return false;
    if (parser.GetCurrentTokenPtr()->text == CParser::TMinus) {
        negative = true;
        if (!parser.NextToken(false))
            return false;
    }
    text = parser.GetCurrentTokenPtr()->text;
    parser.NextToken(false);
    return true;
}

// An integer read like atol, kept wide so that values outside 32 bits can
// be told apart. False at the end of the line.
bool ReadInteger(CParser& parser, long long& value)
{
    bool negative;
    const char* text;
    if (!ReadNumberText(parser, negative, text))
        return false;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE)
        v = v < 0 ? LLONG_MIN : LLONG_MAX;
    value = negative ? (v == LLONG_MIN ? LLONG_MAX : -v) : v;
    return true;
}

bool ReadFloat(CParser& parser, double& value)
{
    bool negative;
    const char* text;
    if (!ReadNumberText(parser, negative, text))
        return false;
    double v = std::strtod(text, nullptr);
    value = negative ? -v : v;
    return true;
}

// Passes over a body; one that claims more than the stream holds ends it.
void SkipBody(CInputStream* stream, uint length)
{
    int left = stream->GetSize();
    stream->Skip(length > uint(left > 0 ? left : 0) ? left : int(length));
}

// A weight as a float: values past the float range become 0 rather than an
// undefined conversion.
float ToWeight(double w)
{
    return std::isfinite(w) && std::fabs(w) <= 3.4e38 ? float(w) : 0.0f;
}

bool FitsInt32(long long v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

// ---- LipsyncDef ---------------------------------------------------------------------

bool LipsyncDef::MapEntry::operator<(const MapEntry& other) const
{
    return std::strcmp(name, other.name) < 0;
}

bool LipsyncDef::MapEntry::operator==(const MapEntry& other) const
{
    return std::strcmp(name, other.name) == 0;
}

LipsyncDef::~LipsyncDef()
{
    Cleanup();
}

void LipsyncDef::Cleanup()
{
    for (Channel* channel : m_Channels)
        delete channel;
    m_Channels.Clear();
    m_Map.Clear();
}

void LipsyncDef::Swap(LipsyncDef& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Map, other.m_Map);
    std::swap(m_iTimeLength, other.m_iTimeLength);
}

void LipsyncDef::Unload()
{
    Cleanup();
    m_iTimeLength = 0;
}

uint LipsyncDef::GetSize()
{
    uint size = m_Channels.Count() * uint(sizeof(Channel) + sizeof(MapEntry));
    for (const Channel* channel : m_Channels)
        size += channel->keys.Count() * uint(sizeof(PhoenemeKey)) + channel->name.Length();
    return size;
}

int LipsyncDef::FindChannel(const char* name) const
{
    if (!name)
        return -1;
    int at = m_Map.Find(MapEntry{name, 0});
    return at < 0 ? -1 : int(m_Map[uint(at)].index);
}

int LipsyncDef::FindKey(uint channel, uint time) const
{
    if (channel >= m_Channels.Count())
        return -1;
    const Array<PhoenemeKey>& keys = m_Channels[channel]->keys;
    const uint low = time & 0xFFFF;
    int lo = 0;
    int hi = int(keys.Count()) - 1;
    int found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (low < keys[uint(mid)].start)
            hi = mid - 1;
        else if (mid == int(keys.Count()) - 1 || keys[uint(mid) + 1].start > low) {
            found = mid;
            break;
        } else
            lo = mid + 1;
    }
    if (found < 0)
        return -1;
    const PhoenemeKey& key = keys[uint(found)];
    return key.start <= time && time <= key.end ? found : -1;
}

uint LipsyncDef::AddChannel(const char* name)
{
    int existing = FindChannel(name);
    if (existing >= 0)
        return uint(existing);
    auto* channel = new Channel;
    channel->name = name;
    uint index = m_Channels.Count();
    m_Channels.Insert(channel);
    m_Map.Insert(MapEntry{channel->name.cstr(), index});
    return index;
}

void LipsyncDef::InsertKey(uint channel, long long start, long long end, float weight)
{
    Array<PhoenemeKey>& keys = m_Channels[channel]->keys;
    const PhoenemeKey key{Low16(start), Low16(end), weight};
    int lo = 0;
    int hi = int(keys.Count()) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (key.start < keys[uint(mid)].start)
            hi = mid - 1;
        else if (key.start == keys[uint(mid)].start)
            return; // the first key at a start stays
        else
            lo = mid + 1;
    }
    if (keys.Count() == keys.Capacity() && !keys.SetCapacity(2 * keys.Capacity() + 1))
        return;
    keys.Insert(key); // at the end, then moved to its place
    for (uint i = keys.Count() - 1; i > uint(lo); --i)
        keys[i] = keys[i - 1];
    keys[uint(lo)] = key;
}

void LipsyncDef::AddRamp(uint channel, float t0, float span, float from, float to)
{
    float step = kRampStep;
    if (!(span > step))
        step = span;
    int n = int(span / step);
    if (n < 1)
        n = 1;
    for (int i = 0; i < n; ++i) {
        float k = float(i) / float(n);
        float k1 = float(i + 1) / float(n);
        float start = t0 + k * span;
        float end = t0 + k1 * span;
        float weight = from + (3.0f * k * k - 2.0f * k * k * k) * (to - from);
        InsertKey(channel, static_cast<long long>(start), static_cast<long long>(end), weight);
    }
}

bool LipsyncDef::Load(CInputStream* stream)
{
    if (!stream || !stream->IsOpen())
        return false;
    // Read into a fresh definition: a damaged file leaves this one as it was.
    LipsyncDef loaded;
    const int position = stream->GetCurrentPosition();
    uchar header[12];
    bool ok;
    if (stream->Read(header, 12) == 12 && std::memcmp(header, "FORM", 4) == 0 && std::memcmp(header + 8, "LIPS", 4) == 0)
        ok = loaded.LoadIFF(stream);
    else {
        stream->Seek(position);
        ok = loaded.LoadText(stream);
    }
    if (!ok)
        return false;
    Swap(loaded);
    return true;
}

bool LipsyncDef::LoadIFF(CInputStream* stream)
{
    Array<uint> counts; // the key count of each channel, from its record
    bool haveChannels = false;
    bool haveKeys = false;
    uchar head[8];
    while (stream->Read(head, 8) == 8) {
        const uint length = ReadBE32(head + 4);
        if (std::memcmp(head, "CHAN", 4) == 0) {
            if (haveChannels)
                return false;
            haveChannels = true;
            const uint count = length / kChannelRecord;
            if (count > uint(stream->GetSize()) / kChannelRecord)
                return false;
            for (uint i = 0; i < count; ++i) {
                uchar record[kChannelRecord];
                if (!ReadAll(stream, record, kChannelRecord))
                    return false;
                auto* channel = new Channel;
                // A name may fill all 12 bytes without a terminator.
                channel->name.Assign(reinterpret_cast<const char*>(record), uint(strnlen(reinterpret_cast<const char*>(record), kNameBytes)));
                const uint keyCount = ReadLE32(record + kNameBytes);
                m_Channels.Insert(channel);
                m_Map.Insert(MapEntry{channel->name.cstr(), i});
                counts.Insert(keyCount);
            }
            SkipBody(stream, length - count * kChannelRecord);
        } else if (std::memcmp(head, "KEYS", 4) == 0) {
            if (!haveChannels || haveKeys)
                return false;
            haveKeys = true;
            unsigned long long needed = 0;
            for (uint c : counts)
                needed += c;
            const unsigned long long available = length / kKeyRecord;
            if (needed > available || needed * kKeyRecord > static_cast<unsigned long long>(stream->GetSize()))
                return false;
            for (uint i = 0; i < m_Channels.Count(); ++i) {
                Array<PhoenemeKey>& keys = m_Channels[i]->keys;
                if (!keys.SetCapacity(counts[i]))
                    return false;
                for (uint k = 0; k < counts[i]; ++k) {
                    uchar record[kKeyRecord];
                    if (!ReadAll(stream, record, kKeyRecord))
                        return false;
                    PhoenemeKey key;
                    key.start = ushort(record[0] | (record[1] << 8));
                    key.end = ushort(record[2] | (record[3] << 8));
                    const uint bits = ReadLE32(record + 4);
                    std::memcpy(&key.weight, &bits, 4);
                    keys.Insert(key);
                }
            }
            SkipBody(stream, length - uint(needed * kKeyRecord));
        } else
            SkipBody(stream, length);
    }
    // Channels promised keys the file never gave.
    if (!haveKeys)
        for (uint c : counts)
            if (c)
                return false;
    uint latest = 0;
    for (const Channel* channel : m_Channels)
        if (channel->keys.Count() && channel->keys[channel->keys.Count() - 1].end > latest)
            latest = channel->keys[channel->keys.Count() - 1].end;
    m_iTimeLength = latest + 1000;
    return true;
}

bool LipsyncDef::LoadText(CInputStream* stream)
{
    EParser parser;
    if (parser.Parse(stream, true) != PE_OK)
        return false;
    uint latest = 0;
    for (int line = 0; line < parser.GetNumLines(); ++line) {
        parser.BeginLine(line);
        if (parser.EndOfLine())
            continue;
        const char* first = parser.GetCurrentTokenPtr()->text;
        if (std::strcmp(first, "xml") == 0) {
            parser.NextToken(false);
            ReadTagLine(parser, latest);
        } else if (std::strcmp(first, "phn_env") == 0) {
            parser.NextToken(false);
            ReadEnvelopeLine(parser, latest);
        }
    }
    m_iTimeLength = latest + 1000;
    return true;
}

// "xml" start end "<" name key=value ... "/" ">"
void LipsyncDef::ReadTagLine(CParser& parser, uint&)
{
    long long start = 0;
    long long unused = 0;
    if (!ReadInteger(parser, start) || !ReadInteger(parser, unused)) {
        parser.LError("%s", CParser::UnexpEolError);
        return;
    }
    (void)unused;
    if (!parser.AssertToken(CParser::TLess))
        return;
    double duration = 1.0, weight = 1.0, offset = 0.0, blendin = 0.0, blendout = 0.0;
    const char* name = nullptr;
    while (!parser.EndOfLine()) {
        const char* text = parser.GetCurrentTokenPtr()->text;
        double* value = nullptr;
        if (std::strcmp(text, "duration") == 0)
            value = &duration;
        else if (std::strcmp(text, "weight") == 0)
            value = &weight;
        else if (std::strcmp(text, "offset") == 0)
            value = &offset;
        else if (std::strcmp(text, "blendin") == 0)
            value = &blendin;
        else if (std::strcmp(text, "blendout") == 0)
            value = &blendout;
        if (value) {
            parser.NextToken(false);
            if (!parser.AssertToken(CParser::TAssign))
                continue; // goes on from the token after the key
            if (!ReadFloat(parser, *value))
                *value = 0.0;
            continue;
        }
        if (text == CParser::TSlash) {
            if (!parser.NextToken(false)) {
                parser.LError("%s", CParser::UnexpEolError);
                break;
            }
            if (parser.GetCurrentTokenPtr()->text == CParser::TGreater)
                break;
            continue;
        }
        if (name)
            break; // a second name closes the tag
        if (std::strlen(text) > MAX_TAG_NAME) {
            parser.LError("Channel name longer than %u characters", MAX_TAG_NAME);
            return;
        }
        name = text;
        parser.NextToken(false);
    }
    if (!name)
        return;

    // Times in milliseconds. Values a key cannot hold would make out-of-range
    // conversions or ramps of countless pieces: the line is refused.
    for (double ms : {blendin * 1000.0, blendout * 1000.0, duration * 1000.0})
        if (!std::isfinite(ms) || ms < 0.0 || ms > double(MAX_TAG_MS)) {
            parser.LError("Tag time out of range on channel %s", name);
            return;
        }
    const double t0 = double(start) + offset;
    if (!std::isfinite(t0) || !FitsInt32(start) || !(t0 >= double(INT32_MIN) && t0 <= double(INT32_MAX))) {
        parser.LError("Tag time out of range on channel %s", name);
        return;
    }
    const float blendIn0 = float(blendin * 1000.0);
    const float blendOut0 = float(blendout * 1000.0);
    const float length = float(duration * 1000.0);

    float blendIn = blendIn0;
    float blendOut = blendOut0;
    if (blendIn + blendOut > length)
        blendIn = blendOut = length * 0.5f;
    const float hold = length - (blendIn + blendOut);
    float t = float(start) + float(offset);
    const float w = ToWeight(weight);
    const uint channel = AddChannel(name);
    if (blendIn != 0.0f) {
        AddRamp(channel, t, blendIn, 0.0f, w);
        t += blendIn;
    }
    if (hold != 0.0f) {
        InsertKey(channel, static_cast<long long>(t), static_cast<long long>(t + hold), w);
        t += hold;
    }
    if (blendOut != 0.0f)
        AddRamp(channel, t, blendOut, w, 0.0f);
}

// "phn_env" start end channel n (time weight) × n
void LipsyncDef::ReadEnvelopeLine(CParser& parser, uint& latest)
{
    long long start = 0;
    long long end = 0;
    long long count = 0;
    if (!ReadInteger(parser, start) || !ReadInteger(parser, end) || parser.EndOfLine()) {
        parser.LError("%s", CParser::UnexpEolError);
        return;
    }
    const char* name = parser.GetCurrentTokenPtr()->text;
    parser.NextToken(false);
    if (!ReadInteger(parser, count)) {
        parser.LError("%s", CParser::UnexpEolError);
        return;
    }
    if (std::strlen(name) > MAX_TAG_NAME || !FitsInt32(start) || !FitsInt32(end)) {
        parser.LError("Envelope out of range on channel %s", name);
        return;
    }
    // The complete pairs; the line is checked whole before a key is added.
    Array<PhoenemeKey> pairs;
    Array<long long> times;
    for (long long i = 0; i < count; ++i) {
        long long time = 0;
        double weight = 0.0;
        if (!ReadInteger(parser, time) || !ReadFloat(parser, weight)) {
            parser.LError("%s", CParser::UnexpEolError);
            break;
        }
        if (!FitsInt32(time)) {
            parser.LError("Envelope out of range on channel %s", name);
            return;
        }
        times.Insert(time);
        pairs.Insert(PhoenemeKey{0, 0, ToWeight(weight)});
    }
    if (end > 0 && uint(end) > latest)
        latest = uint(end);
    const uint channel = AddChannel(name);
    long long previous = start;
    for (uint i = 0; i < pairs.Count(); ++i) {
        InsertKey(channel, previous, times[i], pairs[i].weight);
        previous = times[i];
    }
}

bool LipsyncDef::Save(COutputStream* stream) const
{
    if (!stream || !stream->IsOpen())
        return false;
    for (const Channel* channel : m_Channels)
        if (channel->name.Length() > MAX_FILE_NAME)
            return false;
    IFFOutput out;
    if (!out.Create(stream, HunkID("LIPS")))
        return false;
    out.BeginHunk(HunkID("CHAN"));
    for (const Channel* channel : m_Channels) {
        uchar record[kChannelRecord] = {};
        std::memcpy(record, channel->name.cstr(), channel->name.Length());
        out.Write(record, kNameBytes);
        out.WriteUInt32(channel->keys.Count());
    }
    out.EndHunk();
    out.BeginHunk(HunkID("KEYS"));
    for (const Channel* channel : m_Channels)
        for (const PhoenemeKey& key : channel->keys) {
            out.WriteUInt16(key.start);
            out.WriteUInt16(key.end);
            out.WriteFloat(key.weight);
        }
    out.EndHunk();
    out.Close();
    return true;
}

LoadResource* LipsyncDef::CreateResourceLoader()
{
    return new LoadLipsyncDefResource(this);
}

} // namespace qlr
