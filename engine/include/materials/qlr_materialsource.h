// Material sources: the editable, textual definition of one material as the
// material files hold it (name, description, class, the variables as text
// or as references to script variables, and the deform functions). The
// file reader builds them, the writer saves them, and Material::Update turns
// a source into the material's typed records. Editing marks a source
// changed so that only the files of changed materials are written again.
#pragma once
#include <new>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"
#include "materials/qlr_materialsourcepool.h"
#include "materials/qlr_materialsourcetext.h"
#include "math/qlr_vector.h"

namespace qlr {

class Class;
class Material;
class MaterialClass;
class MaterialSourceCollection;
class Matrix44;
class Variable;
struct FColor;
struct MaterialDeformDesc;
struct MaterialVarDef;

using ParmEnumMaterialDeform = MaterialDeformDesc;

class QLR_API MaterialSource {
public:
    QLR_SMALLBLOCK_OPERATORS

    // How many flag names one flags or texture variable holds.
    static constexpr uint MAX_FLAGS = 32;

    // The arrays of a source (and of its texture variables): in the pool
    // of a pooled source, on the heap otherwise.
    template <class T> using SourceArray = Array<T, MaterialSourcePool::ArrayAllocator>;

    // A script variable a source variable is bound to: a global (no class)
    // or a member of a script class.
    struct VariableRef {
        const Variable* variable = nullptr;
        const Class* cls = nullptr;
    };

    // One source variable: its name (interned), type and value text, or a
    // reference. The named constant is the entry of the definition's
    // enumeration the text names.
    class QLR_API MatSrcVar {
    public:
        QLR_SMALLBLOCK_OPERATORS

        MatSrcVar() = default;
        MatSrcVar(const MatSrcVar& other) { *this = other; }
        virtual ~MatSrcVar() = default;
        // Name, type, text, reference and named constant (not the owner).
        MatSrcVar& operator=(const MatSrcVar& other);

        bool IsVariableReference() const { return m_Ref.variable != nullptr; }
        bool ToBool() const;
        float ToFloat() const;
        int ToInt() const;
        FColor ToColor() const;
        Vector4 ToVector() const;
        Matrix44 ToMatrix() const;

        DataVarType GetType() const { return m_Type; }
        const char* GetName() const { return m_pName; }
        const char* GetText() const { return m_Text.cstr(); }
        const VariableRef& GetReference() const { return m_Ref; }
        const ParmEnum* GetConstant() const { return m_pConstant; }
        MaterialSource* GetOwner() const { return m_pOwner; }

        DataVarType m_Type = DVT_UNKNOWN;
        // Where the definition the variable was made from stands in its
        // class (a hint for the update, which checks it).
        uint m_iSlotHint = 0xFFFFFFFFu;
        VariableRef m_Ref;
        const char* m_pName = nullptr;
        MaterialSourceText<32> m_Text;
        const ParmEnum* m_pConstant = nullptr;
        MaterialSource* m_pOwner = nullptr;
    };

    // A flags variable (and the keyword flags of a texture variable): at
    // most MAX_FLAGS distinct interned names. The first few stand in the
    // variable; a list that outgrows them takes room for the rest at once
    // (from its source's pool when the source has one).
    class QLR_API MatSrcVarFlags : public MatSrcVar {
    public:
        QLR_SMALLBLOCK_OPERATORS

        static constexpr uint INLINE_FLAGS = 4;

        MatSrcVarFlags() = default;
        MatSrcVarFlags(const MatSrcVarFlags& other) : MatSrcVar() { *this = other; }
        ~MatSrcVarFlags() override;
        // A list that memory refuses room for keeps the flags that fit.
        MatSrcVarFlags& operator=(const MatSrcVarFlags& other);

        // False when the list is full or memory refuses its room (the flag
        // is not added); a flag already set is kept once.
        bool SetFlag(CStr flag);
        void ClearFlag(CStr flag);
        void ClearFlags();
        bool IsFlagSet(CStr flag) const;
        uint GetNumFlags() const { return m_iNumFlags; }
        const char* GetFlag(uint index) const { return index < m_iNumFlags ? FlagAt(index) : nullptr; }

    private:
        friend class MaterialSourceCollection;

        // SetFlag of a name the engine's string pool holds already (the
        // file reader's flag words): compared and kept as it is.
        bool SetInternedFlag(const char* interned);
        const char* FlagAt(uint index) const
        {
            return index < INLINE_FLAGS ? m_Inline[index] : m_pMore[index - INLINE_FLAGS];
        }
        const char*& FlagSlot(uint index)
        {
            return index < INLINE_FLAGS ? m_Inline[index] : m_pMore[index - INLINE_FLAGS];
        }
        // Room for the flags past the inline ones; false when memory refuses it.
        bool MakeRoom();
        // Appends an interned name that is not in the list; false when full.
        bool Append(const char* name);

        uint m_iNumFlags = 0;
        bool m_bMorePooled = false; // m_pMore lies in the owner's pool
        const char* m_Inline[INLINE_FLAGS] = {};
        const char** m_pMore = nullptr; // MAX_FLAGS - INLINE_FLAGS slots, or null
    };

    // A texture variable: texture names in order (repeats allowed), the
    // keyword flags and the animation rate (frames per second, 0 when not
    // animated).
    class QLR_API MatSrcVarTexture : public MatSrcVarFlags {
    public:
        QLR_SMALLBLOCK_OPERATORS

        MatSrcVarTexture() = default;
        MatSrcVarTexture(const MatSrcVarTexture& other) : MatSrcVarFlags() { *this = other; }
        MatSrcVarTexture& operator=(const MatSrcVarTexture& other);

        void AddTexture(CStr name);
        void ClearTextures();
        uint GetNumTextures() const { return m_Textures.Count(); }
        const char* GetTexture(uint index) const { return index < m_Textures.Count() ? m_Textures[index] : nullptr; }

        SourceArray<const char*> m_Textures;
        float m_fAnimRate = 0.0f;
    };

    // A deform function: its type and up to four parameters.
    struct QLR_API DeformFunc {
        QLR_SMALLBLOCK_OPERATORS

        DeformFunc() = default;
        DeformFunc(const DeformFunc& other) { *this = other; }
        ~DeformFunc() = default;
        DeformFunc& operator=(const DeformFunc& other);

        int type = 0;
        uint numParms = 0;
        MatSrcVar parms[4];
    };

    MaterialSource();
    MaterialSource(CStr name, Material* material, MaterialClass* cls);
    MaterialSource(const MaterialSource& other);
    // Copies every field but the memory the source lives in: a copy is
    // allocated on its own.
    MaterialSource& operator=(const MaterialSource& other);
    ~MaterialSource();

    // A source carved from a collection's pool gives its bytes back with
    // the pool; any other goes back to the small-block allocator.
    static void operator delete(MaterialSource* source, std::destroying_delete_t) noexcept;

    void Init(CStr name, Material* material, MaterialClass* cls);

    const char* GetName() const { return m_Name.cstr(); }
    void SetName(CStr name);
    const char* GetDescription() const { return m_Description.cstr(); }
    void SetDescription(CStr description);
    Material* GetMaterial() const { return m_pMaterial; }
    MaterialClass* GetMaterialClass() const { return m_pClass; }
    MaterialSourceCollection* GetCollection() const { return m_pCollection; }
    int GetFileIndex() const { return m_iFileIndex; }
    void SetFileIndex(int index) { m_iFileIndex = index; }

    bool IsChanged() const { return m_bChanged; }
    void SetChanged() { m_bChanged = true; }
    void ClearChanged() { m_bChanged = false; }

    uint GetNumVariables() const { return m_Variables.Count(); }
    MatSrcVar* GetVariable(uint index) const { return index < m_Variables.Count() ? m_Variables[index] : nullptr; }
    MatSrcVar* GetVariable(const MaterialVarDef& def) const;
    // By name, exact case; null when absent.
    MatSrcVar* GetVariable(CStr name) const { return FindVariable(name); }
    bool IsVariableSet(CStr name) const { return GetVariableIndex(name) >= 0; }

    // Clears the reference; an empty text keeps the old one.
    MatSrcVar* SetVariable(const MaterialVarDef& def, CStr text);
    MatSrcVar* SetVariable(const MaterialVarDef& def, const VariableRef& ref);
    // Through the class's definition of that name; null without a class,
    // a material or such a definition.
    MatSrcVar* SetVariable(CStr name, CStr text);
    MatSrcVarTexture* SetVariableTexture(const MaterialVarDef& def);
    MatSrcVarTexture* SetVariableTexture(CStr name, CStr texture);
    MatSrcVarFlags* SetVariableFlags(const MaterialVarDef& def);
    void DeleteVariable(CStr name);

    uint GetNumDeformFuncs() const { return m_Deforms.Count(); }
    const SourceArray<DeformFunc*>& GetDeformFuncs() const { return m_Deforms; }
    DeformFunc* GetDeformFuncs(uint index) const { return index < m_Deforms.Count() ? m_Deforms[index] : nullptr; }
    // Appends a function with one empty parameter per listed type; its index.
    uint AddDeformFunc(const ParmEnumMaterialDeform& desc);
    // Inserted before index; the new number of functions.
    uint InsertDeformFunc(const ParmEnumMaterialDeform& desc, uint index);
    void RemoveDeformFunc(uint index);
    void UpdateDeformFunc(uint index, const DeformFunc& func);
    // Appends a copy of a function as built elsewhere (the file reader).
    // False, nothing appended, when memory refuses the copy.
    bool AppendDeformFunc(const DeformFunc& func);
    MatSrcVar* SetDeformFuncVariable(uint func, uint param, const VariableRef& ref);
    MatSrcVar* SetDeformFuncVariable(uint func, uint param, CStr text);

    void ChangeMaterialClass(MaterialClass* cls);
    // Takes the file index, variables and deform functions of other.
    void CopyDefinitions(const MaterialSource& other);
    void UpdateMaterial();

private:
    friend class MaterialSourceCollection;

    // A source whose variables and deform functions are carved from the
    // pool as well; null when memory refuses it or its name.
    static MaterialSource* NewInPool(MaterialSourcePool* pool, CStr name, Material* material, MaterialClass* cls);
    template <class T> T* NewPart();
    template <class T> T* CopyPart(const T& other);
    MatSrcVar* CopyVariable(const MatSrcVar& var);
    void DestroyVariable(MatSrcVar* var);
    void DestroyDeformFunc(DeformFunc* func);
    DeformFunc* NewDeformFunc(const ParmEnumMaterialDeform& desc);

    int GetVariableIndex(CStr name) const;
    MatSrcVar* FindVariable(CStr name) const;
    // name: def's name, interned already (null: interned here).
    MatSrcVar* AddVariable(const MaterialVarDef& def, const char* name = nullptr);
    // SetVariable(def, text) for a reader that holds def's name interned:
    // the variable is found by that pointer, as every source variable's
    // name is interned.
    // known: def's named value of a text that is not empty, when the
    // caller has it (null: looked up here).
    MatSrcVar* SetInternedVariable(const MaterialVarDef& def, const char* name, CStr text,
                                   const ParmEnum* const* known = nullptr);
    MatSrcVar* FindOrAdd(const MaterialVarDef& def);
    // FindOrAdd for a reader that holds def's name interned: found by that
    // pointer (null name: as FindOrAdd).
    MatSrcVar* FindOrAddInterned(const MaterialVarDef& def, const char* name);
    // SetVariableTexture and SetVariableFlags for such a reader.
    MatSrcVarTexture* SetInternedTexture(const MaterialVarDef& def, const char* name);
    MatSrcVarFlags* SetInternedFlags(const MaterialVarDef& def, const char* name);
    void FreeVariables();
    void FreeDeformFuncs();
    void CopyLists(const MaterialSource& other);

    MaterialSourceCollection* m_pCollection = nullptr;
    int m_iFileIndex = -1;
    MaterialSourceText<64> m_Name;
    SourceArray<MatSrcVar*> m_Variables;
    Material* m_pMaterial = nullptr;
    MaterialClass* m_pClass = nullptr;
    MaterialSourceText<48> m_Description;
    bool m_bChanged = false;
    SourceArray<DeformFunc*> m_Deforms;
    MaterialSourcePool* m_pPool = nullptr; // the pool the source is carved from, or null
};

// A copy of a source variable of the same kind (plain, flags or texture).
QLR_API MaterialSource::MatSrcVar* CloneSourceVariable(const MaterialSource::MatSrcVar& var);

} // namespace qlr
