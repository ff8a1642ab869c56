#include "models/qlr_animsetdef.h"

#include <type_traits>

#include "common/qlr_poolstring.h"
#include "files/qlr_xml.h"
#include "models/qlr_animationsystem.h"
#include "qlr_animxml.h"

namespace qlr {

namespace {

template <class T> uint IndexOf(const Set<T>& set, const T& key)
{
    int i = set.Find(key);
    return i < 0 ? 0xFFFFFFFFu : static_cast<uint>(i);
}

} // namespace

uint AnimAttrTypeOf(const char* text)
{
    if (!text)
        return ANIMATTR_NONE;
    static const char* const names[] = {"bool", "int", "float", "vector", "string"};
    for (uint i = 0; i < 5; ++i)
        if (qlr::strcmp(text, names[i]) == 0)
            return i + 1;
    return ANIMATTR_NONE;
}

AnimsetDef::AnimsetDef(CStr name, const AnimsetDef* parent) : m_pName(PoolString(name.cstr()))
{
    if (!parent)
        return;
    // The parent's sets are in order already: copied whole.
    m_Actions = parent->m_Actions;
    m_Attributes = parent->m_Attributes;
    m_Defs = parent->m_Defs;
}

AnimsetDef::AnimsetDef(const AnimsetDef& other)
    : RefCountObject(), m_pName(other.m_pName), m_Defs(other.m_Defs), m_Attributes(other.m_Attributes),
      m_Actions(other.m_Actions)
{
}

AnimsetDef& AnimsetDef::operator=(const AnimsetDef& other)
{
    if (this != &other) {
        m_pName = other.m_pName;
        m_Defs = other.m_Defs;
        m_Attributes = other.m_Attributes;
        m_Actions = other.m_Actions;
    }
    return *this;
}

template <class Node> bool AnimsetDef::LoadFrom(const Node* setdef)
{
    if (!setdef)
        return false;
    // Each animation's element and id.
    using Element = std::remove_cv_t<std::remove_pointer_t<decltype(setdef->FirstChildElement())>>;
    const Element* collected[MAX_ANIM_IDS];
    const char* ids[MAX_ANIM_IDS];
    uint count = 0;
    for (const Element* child = setdef->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* kind = child->Value();
        if (!kind)
            continue;
        // Animations are most of the children: looked for first.
        if (qlr::strcmp(kind, "anm") == 0) {
            if (count < MAX_ANIM_IDS) {
                CStr id = AnimXmlAttribute(child, "id");
                if (!id.IsEmpty()) {
                    collected[count] = child;
                    ids[count++] = id.cstr();
                }
            }
        } else if (qlr::strcmp(kind, "attributes") == 0) {
            for (const Element* e = child->FirstChildElement("attribute"); e;
                 e = e->NextSiblingElement("attribute")) {
                CStr name = AnimXmlAttribute(e, "name");
                if (name.IsEmpty())
                    continue;
                AnimAttr attribute;
                attribute.name = PoolString(name.cstr());
                attribute.type = AnimAttrTypeOf(AnimXmlAttribute(e, "type").cstr());
                m_Attributes.Insert(attribute); // an earlier entry wins
            }
        } else if (qlr::strcmp(kind, "actions") == 0) {
            for (const Element* e = child->FirstChildElement("action"); e; e = e->NextSiblingElement("action")) {
                CStr name = AnimXmlAttribute(e, "name");
                if (name.IsEmpty())
                    continue;
                AnimAction action;
                action.name = PoolString(name.cstr());
                action.handler = PoolString(AnimXmlAttribute(e, "handler").cstr());
                action.paramType = AnimAttrTypeOf(AnimXmlAttribute(e, "param").cstr());
                m_Actions.Insert(action);
            }
        }
    }
    m_Defs.SetCapacity(m_Defs.Count() + count);
    for (uint i = 0; i < count; ++i) {
        const Element* e = collected[i];
        Def def;
        def.id = PoolString(ids[i]);
        // A first child that is no text (a comment, an element) gives no value.
        const char* text = AnimXmlText(e);
        def.value = text ? PoolString(text) : nullptr;
        m_Defs.Insert(def); // the first of an id wins
    }
    return count > 0;
}

bool AnimsetDef::Load(const TiXmlNode* setdef)
{
    return LoadFrom(setdef);
}

bool AnimsetDef::Load(const XmlElementTable::Element* setdef)
{
    return LoadFrom(setdef);
}

uint AnimsetDef::GetIndex(CStr id) const
{
    Def key;
    key.id = id.cstr();
    return id.cstr() ? IndexOf(m_Defs, key) : 0xFFFFFFFFu;
}

uint AnimsetDef::GetAttributeIndex(CStr name) const
{
    AnimAttr key;
    key.name = name.cstr();
    return name.cstr() ? IndexOf(m_Attributes, key) : 0xFFFFFFFFu;
}

const AnimAttr* AnimsetDef::GetAttribute(CStr name) const
{
    uint i = GetAttributeIndex(name);
    return i == 0xFFFFFFFFu ? nullptr : &m_Attributes[i];
}

uint AnimsetDef::GetActionIndex(CStr name) const
{
    AnimAction key;
    key.name = name.cstr();
    return name.cstr() ? IndexOf(m_Actions, key) : 0xFFFFFFFFu;
}

bool AnimsetDef::SetupAnimHook(AnimHook& hook, float frame, uint action, CStr param, bool resolve) const
{
    const AnimAction& a = m_Actions[action];
    hook.frame = frame;
    hook.action = a.name;
    hook.param = PoolString(param.cstr());
    hook.method = 0;
    hook.value = nullptr;
    hook.scripted = false;
    if (resolve && g_pAnimationSystem)
        g_pAnimationSystem->SetActionParam(&a, hook);
    return true;
}

} // namespace qlr
