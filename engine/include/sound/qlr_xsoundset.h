// A sound set: for one concrete object, the shader of each identifier of its
// definition, read from a ".sset" file and cached by path while referenced.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_item.h"
#include "core/qlr_typeids.h"
#include "sound/qlr_xsoundsetref.h"

namespace qlr {

class ISoundSystem;
class TiXmlElement;
class XSoundShader;
class XSoundsetDef;

class QLR_API XSoundset : public Item {
    QLR_TYPE_INFO_MEMBERS(XSoundset, Item, TYPEID_XSOUNDSET)
    QLR_SMALLBLOCK_OPERATORS
public:
    XSoundset(ISoundSystem* owner, const XSoundsetDef* def);
    // Unloads and leaves the sound system's set registries.
    ~XSoundset() override;
    XSoundset(const XSoundset&) = delete;
    XSoundset& operator=(const XSoundset&) = delete;

    // Sizes the references to the definition's identifiers, all unset.
    virtual bool Init();
    // Releases the shaders and deletes the attached elements.
    virtual void Unload();

    ISoundSystem* GetOwner() const { return m_pOwner; }
    const XSoundsetDef* GetSoundsetDef() const { return m_pDef; }
    uint GetNumSounds() const { return m_Refs.Count(); }

    // The sound of an identifier of the definition when it is set, else null.
    XSoundSetRef* GetSound(CStr id);
    const XSoundSetRef* GetSound(CStr id) const;
    // The sound at an index (below the definition's count) when set.
    XSoundSetRef* GetSound(uint index);
    const XSoundSetRef* GetSound(uint index) const;
    // The reference at an index, set or not.
    const XSoundSetRef& GetRef(uint index) const { return m_Refs[index]; }
    int GetIDIndex(CStr id) const;
    // Takes over the caller's reference to the shader.
    void SetSound(uint index, CStr shaderName, XSoundShader* shader);
    void RemoveSound(uint index);

    // Reads the "sound" children of a set file's root element.
    bool Load(const TiXmlElement* root);
    // Writes the set to its file (its name): every sound that names a shader,
    // found or not, with its attached element.
    bool Save();

private:
    // The sound system lets go of objects that outlive its registries.
    friend class ISoundSystem;
    ISoundSystem* m_pOwner;
    const XSoundsetDef* m_pDef;
    Array<XSoundSetRef> m_Refs;
};

} // namespace qlr
