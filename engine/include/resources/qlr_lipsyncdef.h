// The lip-sync definition resource (type "anno"): its channels, a record
// the loader fills and the time length. The file format is read by the model
// subsystem, which fills it.
#pragma once

#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

// One channel of a lip-sync definition; the model subsystem derives its
// channel kinds from it. Copies of a definition share their channels.
class QLR_API LipsyncChannel : public RefCountObject {
public:
    LipsyncChannel() = default;
};

// A lip-sync definition: its channels, a record the loader fills and the
// time length.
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

    // Copied whole with the definition; its layout is the loader's.
    struct Record {
        uint values[4] = {};
    };

    LipsyncDef() = default;
    LipsyncDef(const LipsyncDef& other);
    LipsyncDef& operator=(const LipsyncDef& other);
    ~LipsyncDef() override;

    uint GetNumChannels() const { return m_iNumChannels; }
    LipsyncChannel* GetChannel(uint index) const { return index < m_iNumChannels ? m_pChannels[index] : nullptr; }
    // Takes over the caller's reference.
    bool AddChannel(LipsyncChannel* channel);
    Record& GetRecord() { return m_Record; }
    uint GetTimeLength() const { return m_iTimeLength; }
    void SetTimeLength(uint length) { m_iTimeLength = length; }

    // The file format is the model subsystem's: until it reads the file
    // here, a definition loads without contents.
    bool Load(CInputStream* stream) override;
    LoadResource* CreateResourceLoader() override;
    void Unload() override;
    uint GetSize() override;

    // Exchanges channels, record and time length with another definition.
    void SwapContents(LipsyncDef& other);

private:
    bool CopyChannels(const LipsyncDef& other);

    LipsyncChannel** m_pChannels = nullptr; // counted
    uint m_iNumChannels = 0;
    Record m_Record;
    uint m_iTimeLength = 0;
};

} // namespace qlr
