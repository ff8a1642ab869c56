// Material text files: a collection of material sources read from a
// material file and every file it includes. Reading creates or finds each
// material in the material system, builds its source and updates the
// material from it; a collection that keeps the sources remembers the file
// each came from and writes changed files back in a canonical form.
#pragma once
#include "common/qlr_compacthashmap.h"
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "materials/qlr_materialnametraits.h"
#include "materials/qlr_materialsource.h"

namespace qlr {

class CParser;
class MaterialSourcePool;
class MaterialSystem;
class ScriptModule;
struct TToken;

class QLR_API MaterialSourceCollection {
public:
    QLR_MEMORY_OPERATORS

    // Script references and "MATERIAL_" globals are looked up in the script
    // module (none: no reference resolves and no surface word names a
    // physical material).
    explicit MaterialSourceCollection(MaterialSystem* system, ScriptModule* script = nullptr);
    MaterialSourceCollection(const MaterialSourceCollection& other);
    MaterialSourceCollection& operator=(const MaterialSourceCollection& other);
    ~MaterialSourceCollection();

    const Set<MaterialSource*>& GetMaterials() const { return m_Materials; }
    MaterialSource* FindMaterial(CStr name) const;
    // False, the source left the caller's, when memory refuses its entry.
    bool AddMaterial(MaterialSource* source);
    void RemoveMaterial(MaterialSource* source);
    void DestroyMaterial(MaterialSource* source);

    MaterialSystem* GetMaterialSystem() const { return m_pSystem; }
    ScriptModule* GetScriptModule() const { return m_pScript; }
    void SetScriptModule(ScriptModule* script) { m_pScript = script; }

    uint GetNumFiles() const { return m_Files.Count(); }
    const char* GetFileName(uint index) const { return index < m_Files.Count() ? m_Files[index] : nullptr; }
    bool IsFileChanged(uint index) const { return index < m_Changed.Count() && m_Changed[index] != 0; }

    bool LoadMaterialsFromScript(CStr fileName, bool keep);
    // Bit 0 of flags: write only the files marked changed. Messages for
    // files that cannot be written are appended to errors.
    bool SaveMaterialsToScript(uint flags, char* errors, uint errorsSize);

protected:
    uint FindBestFile(CStr name) const;

private:
    friend class MaterialSource;

    // Moves the source's name-map entry to the new name.
    void RenameSource(MaterialSource* source, CStr name);
    // AddMaterial for a source the reader has just built, whose name is not
    // listed and whose file index is set: it joins the set at its end, out
    // of order, and SortReadSources puts the set in order again once the
    // reading ends. False, nothing changed, when memory refuses its room.
    bool AddReadSource(MaterialSource* source, uint nameHash);
    // Sorts the sources appended past the first `sorted` into the set.
    void SortReadSources(uint sorted);
    int AddFile(const char* name);

    struct Reader;

    Set<MaterialSource*> m_Materials;
    // Each slot keeps a part of its name's hash: a lookup reads the names
    // of other materials only when the hashes agree.
    // Keyed by each source's own name text.
    CompactHashMap<HashedMaterialName, MaterialSource*, HashedMaterialNameTraits> m_Names;
    MaterialSystem* m_pSystem = nullptr;
    ScriptModule* m_pScript = nullptr;
    Array<const char*> m_Files; // interned, in the order first met
    Array<uchar> m_Changed;     // one per file
    // The memory of the sources the reader keeps (created with the first).
    MaterialSourcePool* m_pPool = nullptr;
};

} // namespace qlr
