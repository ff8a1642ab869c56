// A sound set definition: the identifiers a kind of object plays its sounds
// by, each with an optional description, ordered by identifier. The
// position of an identifier in that order is the index sound sets and the
// index form of Play use. Texts live in the engine's string pool.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"

namespace qlr {

class TiXmlElement;

class QLR_API XSoundsetDef {
public:
    QLR_SMALLBLOCK_OPERATORS

    // At most this many "sound" elements of one "setdef" are read.
    static constexpr uint MAX_SOUNDS = 256;

    struct Def {
        const char* id = nullptr;
        const char* description = nullptr;
        // Byte order of the identifiers.
        bool operator<(const Def& other) const;
        bool operator==(const Def& other) const;
    };

    explicit XSoundsetDef(const char* name);
    XSoundsetDef(const XSoundsetDef&) = delete;
    XSoundsetDef& operator=(const XSoundsetDef&) = delete;

    CStr GetName() const { return CStr(m_pName); }
    const Set<Def>& GetDefs() const { return m_Defs; }
    uint GetNumDefs() const { return m_Defs.Count(); }
    // The identifier's position (exact match), or -1.
    int GetIndex(CStr id) const;
    // Adds an entry unless its identifier is present; false then.
    bool AddDef(const char* id, const char* description);
    // Reads the element's "sound" children (the first MAX_SOUNDS); whether
    // it has any.
    bool Load(const TiXmlElement* element);

private:
    const char* m_pName;
    Set<Def> m_Defs;
};

} // namespace qlr
