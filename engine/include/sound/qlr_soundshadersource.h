// The editable form of one sound shader: its parameter values, its sample
// names and the shader file it belongs to.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "resources/qlr_basesource.h"

namespace qlr {

class SoundShaderClass;

class QLR_API SoundShaderSource : public BaseSource {
public:
    QLR_SMALLBLOCK_OPERATORS

    SoundShaderSource(const SoundShaderClass* cls, const char* name);
    ~SoundShaderSource() override = default;

    // The target takes the name, class and values; a shader source target
    // takes the sample names too.
    void CopyData(BaseSource* target) const override;
    virtual void CopyData(SoundShaderSource* target) const;

    Array<String>& GetSamples() { return m_Samples; }
    const Array<String>& GetSamples() const { return m_Samples; }
    int GetFileIndex() const { return m_iFile; }
    void SetFileIndex(int index) { m_iFile = index; }

private:
    Array<String> m_Samples;
    int m_iFile = -1;
};

} // namespace qlr
