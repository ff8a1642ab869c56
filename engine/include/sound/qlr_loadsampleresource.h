// A sample's load on the resource manager's loader thread: the file is
// decoded there, and the sample is marked loaded and made resident on the
// main thread.
#pragma once
#include "core/qlr_typeids.h"
#include "resources/qlr_resource.h"

namespace qlr {

class XAudio2Sample;

class QLR_API LoadSampleResource : public LoadResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADSAMPLERESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadSampleResource"; }

    // Holds a reference to the sample until the request goes.
    LoadSampleResource(XAudio2Sample* sample, int unused);
    LoadSampleResource(const LoadSampleResource& other);
    LoadSampleResource& operator=(const LoadSampleResource& other);
    ~LoadSampleResource() override;

    CStr GetName() override;
    // Opens and decodes the sample's file; "Cannot load sample" when a file
    // opened does not decode.
    bool DoLoad() override;
    // Loaded: marked, touched and made resident; else marked "cannot load".
    void Apply() override;
    uint GetDataSize() override;
    XAudio2Sample* GetSample() const;
    bool GetResult() const { return m_bResult; }

private:
    bool m_bResult = false;
};

} // namespace qlr
