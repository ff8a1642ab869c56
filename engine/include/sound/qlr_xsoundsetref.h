// One sound a sound set assigns: the shader (a held reference, or null when
// it is missing), its name as the set names it, and the element the set
// file attaches to it (owned by the set).
#pragma once
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"

namespace qlr {

class TiXmlElement;
class XSoundShader;

class QLR_API XSoundSetRef {
public:
    QLR_MEMORY_OPERATORS
    using QlrRelocatable = void;

    XSoundSetRef() = default;
    // Copies take a reference of the shader and share the element.
    XSoundSetRef(const XSoundSetRef& other);
    XSoundSetRef& operator=(const XSoundSetRef& other);
    ~XSoundSetRef() = default;

    XSoundShader* GetShader() const { return m_pShader; }
    TiXmlElement* GetXMLElement() const { return m_pElement; }
    CStr GetShaderName() const { return CStr(m_ShaderName.cstr()); }
    bool IsSet() const { return !m_ShaderName.IsEmpty() && m_pShader; }

    // Takes over the caller's reference to the shader and releases the one
    // held before (when it differs).
    void SetShader(CStr name, XSoundShader* shader);
    // Clears the name and releases the shader.
    void Clear();
    // Takes the element over, deleting the one held before.
    void SetXMLElement(TiXmlElement* element);
    // Releases the shader and deletes the element.
    void Unload();

private:
    XSoundShader* m_pShader = nullptr;
    TiXmlElement* m_pElement = nullptr;
    String m_ShaderName;
};

} // namespace qlr
