#include "resources/qlr_animset.h"

#include "resources/qlr_vobjectstandin.h"

namespace qlr {

AnimRef::AnimRef(VObjectResource* animation) : m_pAnimation(animation)
{
    if (m_pAnimation)
        m_pAnimation->AddRef();
}

AnimRef::AnimRef(const AnimRef& other)
    : AnimInfo(other), m_iValue1(other.m_iValue1), m_iValue2(other.m_iValue2), m_pAnimation(other.m_pAnimation)
{
    if (m_pAnimation)
        m_pAnimation->AddRef();
}

AnimRef& AnimRef::operator=(const AnimRef& other)
{
    AnimInfo::operator=(other);
    m_iValue1 = other.m_iValue1;
    m_iValue2 = other.m_iValue2;
    if (m_pAnimation != other.m_pAnimation) {
        // The new one first: releasing the old may free what `other` holds.
        if (other.m_pAnimation)
            other.m_pAnimation->AddRef();
        if (m_pAnimation)
            m_pAnimation->Release();
        m_pAnimation = other.m_pAnimation;
    }
    return *this;
}

AnimRef::~AnimRef()
{
    if (m_pAnimation)
        m_pAnimation->Release();
}

int AnimsetDef::GetIndex(const char* name) const
{
    return name ? m_Defs.Find(Def{name}) : -1;
}

int AnimsetDef::GetAttributeIndex(const char* name) const
{
    return name ? m_Attributes.Find(AnimAttr{name, 0}) : -1;
}

const AnimsetDef::AnimAttr* AnimsetDef::GetAttribute(const char* name) const
{
    int i = GetAttributeIndex(name);
    return i >= 0 ? &m_Attributes[static_cast<uint>(i)] : nullptr;
}

const char* AnimsetDef::GetAttributeName(uint index) const
{
    return index < m_Attributes.Count() ? m_Attributes[index].name : nullptr;
}

const AnimsetDef::AnimAction* AnimsetDef::GetAction(uint index) const
{
    return index < m_Actions.Count() ? &m_Actions[index] : nullptr;
}

} // namespace qlr
