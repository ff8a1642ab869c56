// The lip-sync definition resource (type "anno"): for one spoken line, named
// channels of timed keys, each key a weight over an interval of
// milliseconds. Read from the IFF form "LIPS" (what Save writes) or from the
// text form of timed tags and envelope lines.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "resources/qlr_resource.h"
#include "resources/qlr_stagedload.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

class CInputStream;
class COutputStream;
class CParser;

// One key of a channel: the same 8 bytes in memory and in the file.
struct PhoenemeKey {
    ushort start; // milliseconds
    ushort end;   // milliseconds
    float weight;
};
static_assert(sizeof(PhoenemeKey) == 8, "a key is 8 bytes in the file");

class QLR_API LipsyncDef : public VObjectResource {
public:
    QLR_SMALLBLOCK_OPERATORS
    static constexpr uint TYPE_ID = TYPEID_LIPSYNCDEF;
    bool HasType(uint id) const override { return id == TYPE_ID || VObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LipsyncDef"; }
    static LipsyncDef* Cast(BaseItem* item) { return static_cast<LipsyncDef*>(item); }
    static LipsyncDef* SafeCast(BaseItem* item)
    {
        return item && item->HasType(TYPE_ID) ? static_cast<LipsyncDef*>(item) : nullptr;
    }

    // Longest channel name the file form holds (12 bytes with a terminator).
    static constexpr uint MAX_FILE_NAME = 11;
    // Longest channel name a text tag may give.
    static constexpr uint MAX_TAG_NAME = 255;
    // Largest duration, blend or offset a text tag may give, in milliseconds.
    static constexpr float MAX_TAG_MS = 65536.0f;

    LipsyncDef() = default;
    // Channels are owned records: a copy would free them twice.
    LipsyncDef(const LipsyncDef&) = delete;
    LipsyncDef& operator=(const LipsyncDef&) = delete;
    ~LipsyncDef() override;

    uint GetNumChannels() const { return m_Channels.Count(); }
    uint GetTimeLength() const { return m_iTimeLength; }
    CStr GetChannelName(uint channel) const { return CStr(m_Channels[channel]->name.cstr()); }
    uint GetNumChannelKeys(uint channel) const { return m_Channels[channel]->keys.Count(); }
    const PhoenemeKey& GetChannelKey(uint channel, uint key) const { return m_Channels[channel]->keys[key]; }

    // The channel of that name (case-sensitive), or -1.
    int FindChannel(const char* name) const;
    // The key of the channel covering the time (both ends inclusive), or -1.
    int FindKey(uint channel, uint time) const;

    // Replaces the contents with the file's; false for a closed stream, a
    // text the parser rejects or a damaged IFF form (then nothing changes).
    bool Load(CInputStream* stream) override;
    // Writes the IFF form; false (nothing written) for a closed stream or a
    // channel name the form cannot hold.
    bool Save(COutputStream* stream) const;

    LoadResource* CreateResourceLoader() override;
    void Unload() override;
    uint GetSize() override;

protected:
    friend class StagedLoadResource<LipsyncDef>;
    struct Channel {
        QLR_SMALLBLOCK_OPERATORS
        BaseString<CStrTraits> name;
        Array<PhoenemeKey> keys;
    };
    // Channel map entry: a name (the channel's own text) and its index.
    struct MapEntry {
        const char* name;
        uint index;
        bool operator<(const MapEntry& other) const;
        bool operator==(const MapEntry& other) const;
    };

    void Cleanup();
    void Swap(LipsyncDef& other);

private:
    bool LoadIFF(CInputStream* stream);
    bool LoadText(CInputStream* stream);
    void ReadTagLine(CParser& parser, uint& latest);
    void ReadEnvelopeLine(CParser& parser, uint& latest);
    uint AddChannel(const char* name);
    void InsertKey(uint channel, long long start, long long end, float weight);
    void AddRamp(uint channel, float t0, float span, float from, float to);

    Array<Channel*> m_Channels; // owned, in creation order
    Set<MapEntry> m_Map;
    uint m_iTimeLength = 0;
};

// The background load of a definition: reads into a private definition on
// the loader thread and swaps it into the target on the main thread.
class QLR_API LoadLipsyncDefResource : public StagedLoadResource<LipsyncDef> {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADLIPSYNCDEFRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadLipsyncDefResource"; }

    using StagedLoadResource::StagedLoadResource;
    uint GetDataSize() override { return m_pTarget->GetSize(); }
    LipsyncDef* GetLipsync() const { return m_pTarget; }
};

} // namespace qlr
