// Typed property containers: a class is an ordered set of property
// definitions looked up by name, a source holds one object's values for the
// properties of a class (set from text, read back typed), and a collection
// holds sources by name. Widget classes, layouts and sound shaders describe
// and fill their properties this way.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"
#include "core/qlr_item.h"
#include "math/qlr_vector.h"

namespace qlr {

class BaseSource;

// The value records an array property keeps in its slot. The users of the
// source make and own those arrays.
struct BaseVariableScalar {
    float value;
};
struct BaseVariableInteger {
    int value;
};
struct BaseVariableBoolean {
    bool value;
};
struct BaseVariableVector {
    Vector4 value;
};
struct BaseVariableVector2 {
    Vector2 value;
};
struct BaseVariableColor {
    FColor value;
};
struct BaseVariableString {
    BaseString<CStrTraits> value;
    using QlrRelocatable = void;
};
struct BaseVariableObject {
    BaseSource* value;
};

class QLR_API BaseClass : public BaseItem {
    QLR_TYPE_INFO(BaseClass, BaseItem, 0)
public:
    BaseClass() = default;
    ~BaseClass() override = default;

    // Whether a source uses the property at index; all of them here.
    virtual bool IsVariableUsed(uint index, const BaseSource* source) const;

    // A copy of def (texts interned) at the next index; a name already
    // present keeps its first index.
    uint AddVariableDef(const BaseVariableDef& def);
    uint GetNumVariables() const { return m_Defs.Count(); }
    const BaseVariableDef& GetVariableDef(uint index) const { return m_Defs[index]; }
    const BaseVariableDef* GetVariableDef(const char* name) const;
    DataVarType GetVariableType(uint index) const { return m_Defs[index].m_Type; }
    int GetVariableIndex(const char* name) const;
    // Replaces the named values of a property (a null-terminated list the
    // caller keeps alive, or null); an index past the properties is ignored.
    void SetVariableEnums(uint index, const ParmEnum* const* enums);

private:
    Array<BaseVariableDef> m_Defs;
    HashMap<const char*, int> m_Names;
};

class QLR_API BaseSource : public Item {
    QLR_TYPE_INFO(BaseSource, Item, TYPEID_BASESOURCE)
public:
    // The source has one empty slot per property its class has now.
    explicit BaseSource(const BaseClass* cls);
    BaseSource(const BaseClass* cls, const char* name);
    ~BaseSource() override;
    BaseSource(const BaseSource&) = delete;
    BaseSource& operator=(const BaseSource&) = delete;

    // The target takes this source's name, class and values (Float, Integer,
    // Vector2, Vector, Color, Boolean and String values; others stay unset).
    virtual void CopyData(BaseSource* target) const;

    const BaseClass* GetClass() const { return m_pClass; }
    uint GetNumVariables() const { return m_iCount; }
    bool IsVariableSet(uint index) const { return index < m_iCount && m_pValues[index]; }
    bool IsArray(uint index) const { return m_pClass->GetVariableDef(index).IsArray(); }
    bool IsVariableUsed(uint index) const { return m_pClass && m_pClass->IsVariableUsed(index, this); }

    // Sets the property from text; false for a type without storage or
    // when no storage can be made.
    bool SetVariable(uint index, CStr text);
    void DeleteVariable(uint index);

    // Plain getters read a set property; the getters with a default give the
    // default for a property that is not set or a name the class lacks.
    float GetScalar(uint index) const;
    float GetScalarDef(uint index, float def) const;
    float GetScalar(const char* name) const;
    float GetScalarDef(const char* name, float def) const;
    int GetInteger(uint index) const;
    int GetIntegerDef(uint index, int def) const;
    int GetInteger(const char* name) const;
    int GetIntegerDef(const char* name, int def) const;
    bool GetBoolean(uint index) const;
    bool GetBooleanDef(uint index, bool def) const;
    bool GetBoolean(const char* name) const;
    bool GetBooleanDef(const char* name, bool def) const;
    Vector4 GetVector(uint index) const;
    Vector4 GetVectorDef(uint index, const Vector4& def) const;
    Vector4 GetVector(const char* name) const;
    Vector4 GetVectorDef(const char* name, const Vector4& def) const;
    Vector2 GetVector2(uint index) const;
    Vector2 GetVector2Def(uint index, const Vector2& def) const;
    Vector2 GetVector2(const char* name) const;
    Vector2 GetVector2Def(const char* name, const Vector2& def) const;
    FColor GetColor(uint index) const;
    FColor GetColorDef(uint index, const FColor& def) const;
    FColor GetColor(const char* name) const;
    FColor GetColorDef(const char* name, const FColor& def) const;
    CStr GetString(uint index) const;
    CStr GetStringDef(uint index, CStr def) const;
    CStr GetString(const char* name) const;
    CStr GetStringDef(const char* name, CStr def) const;
    BaseSource* GetObjectA(uint index) const;
    BaseSource* GetObjectDef(uint index, BaseSource* def) const;
    BaseSource* GetObjectA(const char* name) const;
    BaseSource* GetObjectDef(const char* name, BaseSource* def) const;

    // The arrays that array properties keep in their slots (null when unset).
    Array<BaseVariableScalar>* GetScalarArray(uint index) const;
    Array<BaseVariableScalar>* GetScalarArray(const char* name) const;
    Array<BaseVariableInteger>* GetIntegerArray(uint index) const;
    Array<BaseVariableInteger>* GetIntegerArray(const char* name) const;
    Array<BaseVariableBoolean>* GetBooleanArray(uint index) const;
    Array<BaseVariableBoolean>* GetBooleanArray(const char* name) const;
    Array<BaseVariableVector>* GetVectorArray(uint index) const;
    Array<BaseVariableVector>* GetVectorArray(const char* name) const;
    Array<BaseVariableVector2>* GetVector2Array(uint index) const;
    Array<BaseVariableVector2>* GetVector2Array(const char* name) const;
    Array<BaseVariableColor>* GetColorArray(uint index) const;
    Array<BaseVariableColor>* GetColorArray(const char* name) const;
    Array<BaseVariableString>* GetStringArray(uint index) const;
    Array<BaseVariableString>* GetStringArray(const char* name) const;
    Array<BaseVariableObject>* GetObjectArray(uint index) const;
    Array<BaseVariableObject>* GetObjectArray(const char* name) const;

    // The slot itself, for users that keep arrays or unowned values there.
    void* GetSlot(uint index) const { return index < m_iCount ? m_pValues[index] : nullptr; }
    void SetSlot(uint index, void* value)
    {
        if (index < m_iCount)
            m_pValues[index] = value;
    }

protected:
    bool IsType(uint index, DataVarType type) const { return m_pClass->GetVariableType(index) == type; }
    // The storage of the property, made and cleared when the slot is empty;
    // null for types without storage.
    void* AllocVariable(uint index);
    void FreeVariables();

private:
    void MakeSlots();
    // The storage of a set property found by name, or null.
    void* Find(const char* name) const;

    const BaseClass* m_pClass;
    void** m_pValues = nullptr;
    uint m_iCount = 0;
};

class QLR_API BaseSourceCollection {
public:
    QLR_MEMORY_OPERATORS

    BaseSourceCollection() = default;
    BaseSourceCollection(const BaseSourceCollection&) = delete;
    BaseSourceCollection& operator=(const BaseSourceCollection&) = delete;
    // Deletes every source held, from the last to the first.
    virtual ~BaseSourceCollection();
    // Called whenever a source is added or removed.
    virtual void ChangeSource(BaseSource*) {}
    // False when the source's name is taken.
    virtual bool AddSource(BaseSource* source);

    bool RemoveSource(BaseSource* source);
    // Removes the source and deletes it, also when it was not held; the
    // result of the removal.
    bool DestroySource(BaseSource* source);
    bool RenameSource(BaseSource* source, const char* name);
    BaseSource* FindSource(const char* name) const;
    uint GetNumSources() const { return m_Sources.Count(); }
    BaseSource* GetSource(uint index) const { return m_Sources[index]; }
    const Set<BaseSource*>& GetSources() const { return m_Sources; }

private:
    Set<BaseSource*> m_Sources;
    HashMap<const char*, BaseSource*> m_Names;
};

} // namespace qlr
