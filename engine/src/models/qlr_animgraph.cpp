#include "models/qlr_animgraph.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animsetdef.h"

namespace qlr {

namespace {

// Removes every occurrence, moving the last entry into each gap.
template <class T> bool RemoveSwapped(Array<T*>& list, T* item)
{
    bool found = false;
    for (uint i = list.Count(); i-- > 0;)
        if (list[i] == item) {
            list.RemoveAtSwap(i);
            found = true;
        }
    return found;
}

bool LinkInto(AnimGraphNode::EdgeSet& set, uint key, AnimGraphEdge* edge)
{
    return set.Insert(Pair<uint, AnimGraphEdge*>(key, edge));
}

bool UnlinkFrom(AnimGraphNode::EdgeSet& set, uint key)
{
    return set.Remove(Pair<uint, AnimGraphEdge*>(key, nullptr));
}

AnimGraphEdge* EdgeAt(const AnimGraphNode::EdgeSet& set, uint key)
{
    int at = set.Find(Pair<uint, AnimGraphEdge*>(key, nullptr));
    return at < 0 ? nullptr : set[uint(at)].value;
}

// Positions are written as whole numbers: truncated, clamped to the int
// range, NaN as 0.
int ToSavedInt(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(v);
}

float AttributeFloat(const TiXmlElement* element, const char* name, float fallback)
{
    const char* text = element->Attribute(name, static_cast<const char*>(nullptr)).cstr();
    return text ? static_cast<float>(std::atof(text)) : fallback;
}

void SetFormatted(TiXmlElement* element, const char* name, const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    element->SetAttribute(name, text);
}

void SetInt(TiXmlElement* element, const char* name, const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    element->SetAttribute(name, text);
}

} // namespace

// ---- AnimGraphNode ------------------------------------------------------------------

AnimGraphEdge* AnimGraphNode::GetEdgeTo(const AnimGraphNode* node) const
{
    return node ? EdgeAt(m_Outputs, node->m_iAnimDefIndex) : nullptr;
}

AnimGraphEdge* AnimGraphNode::GetEdgeFrom(const AnimGraphNode* node) const
{
    return node ? EdgeAt(m_Inputs, node->m_iAnimDefIndex) : nullptr;
}

bool AnimGraphNode::LinkInputEdge(AnimGraphEdge* edge)
{
    return LinkInto(m_Inputs, edge->GetSrc()->m_iAnimDefIndex, edge);
}

bool AnimGraphNode::LinkOutputEdge(AnimGraphEdge* edge)
{
    return LinkInto(m_Outputs, edge->GetDst()->m_iAnimDefIndex, edge);
}

bool AnimGraphNode::UnlinkInputEdge(AnimGraphEdge* edge)
{
    return UnlinkFrom(m_Inputs, edge->GetSrc()->m_iAnimDefIndex);
}

bool AnimGraphNode::UnlinkOutputEdge(AnimGraphEdge* edge)
{
    return UnlinkFrom(m_Outputs, edge->GetDst()->m_iAnimDefIndex);
}

// ---- AnimGraph ----------------------------------------------------------------------

AnimGraph::AnimGraph(AnimsetDef* def)
{
    if (def)
        def->AddRef();
    m_pDef = def;
    CreateNodes();
}

AnimGraph::~AnimGraph()
{
    Clear();
    SetDef(nullptr);
}

void AnimGraph::SetDef(AnimsetDef* def)
{
    if (m_pDef)
        m_pDef->Release();
    m_pDef = def;
}

const char* AnimGraph::GetNodeName(const AnimGraphNode* node) const
{
    if (!node || !m_pDef || node->GetAnimDefIndex() >= m_pDef->GetDefs().Count())
        return nullptr;
    return m_pDef->GetDefs()[node->GetAnimDefIndex()].id;
}

bool AnimGraph::AddNode(AnimGraphNode* node)
{
    if (!node)
        return false;
    const char* name = GetNodeName(node);
    bool registered = name && !m_NodeMap.Find(CStr(name)) && m_NodeMap.Insert(CStr(name), node);
    m_Nodes.Insert(node);
    return registered;
}

bool AnimGraph::RemoveNode(AnimGraphNode* node)
{
    const char* name = GetNodeName(node);
    if (!name || m_NodeMap.Find(CStr(name)) != node || !m_NodeMap.Remove(CStr(name)))
        return false;
    return RemoveSwapped(m_Nodes, node);
}

AnimGraphNode* AnimGraph::FindNode(const char* name) const
{
    return name ? m_NodeMap.Find(CStr(name)) : nullptr;
}

bool AnimGraph::AddEdge(AnimGraphEdge* edge)
{
    if (!edge || !edge->GetSrc() || !edge->GetDst())
        return false;
    if (!edge->GetSrc()->LinkOutputEdge(edge))
        return false;
    if (!edge->GetDst()->LinkInputEdge(edge)) {
        // Two nodes of one anim-ID: the output link made above goes again.
        edge->GetSrc()->UnlinkOutputEdge(edge);
        return false;
    }
    m_Edges.Insert(edge);
    return true;
}

bool AnimGraph::RemoveEdge(AnimGraphEdge* edge)
{
    if (!edge)
        return false;
    if (edge->GetSrc()->UnlinkOutputEdge(edge))
        edge->GetDst()->UnlinkInputEdge(edge);
    return RemoveSwapped(m_Edges, edge);
}

AnimGraphEdge* AnimGraph::GetEdge(uint i, uint j) const
{
    if (i >= m_Nodes.Count() || j >= m_Nodes.Count())
        return nullptr;
    return GetEdge(m_Nodes[i], m_Nodes[j]);
}

AnimGraphEdge* AnimGraph::GetEdge(const AnimGraphNode* a, const AnimGraphNode* b) const
{
    return a && b ? a->GetEdgeTo(b) : nullptr;
}

void AnimGraph::DestroyEdges()
{
    for (AnimGraphEdge* edge : m_Edges) {
        edge->GetSrc()->UnlinkOutputEdge(edge);
        edge->GetDst()->UnlinkInputEdge(edge);
        delete edge;
    }
    m_Edges.Clear();
}

void AnimGraph::DestroyNodes()
{
    for (AnimGraphNode* node : m_Nodes) {
        if (const char* name = GetNodeName(node))
            if (m_NodeMap.Find(CStr(name)) == node)
                m_NodeMap.Remove(CStr(name));
        delete node;
    }
    m_Nodes.Clear();
    m_NodeMap.Clear();
}

void AnimGraph::Clear()
{
    DestroyEdges();
    DestroyNodes();
}

void AnimGraph::CreateNodes()
{
    if (!m_pDef)
        return;
    for (uint i = 0; i < m_pDef->GetDefs().Count(); ++i)
        AddNode(CreateNode(i));
}

bool AnimGraph::Load()
{
    Clear();
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && GetName().cstr() ? fs->Open(GetName().cstr(), FILEMODE_READ) : nullptr;
    if (!file)
        return false;
    TiXmlDocument document;
    bool parsed;
    {
        CFileInputStream stream(file, false);
        parsed = document.LoadFile(stream);
        stream.Close();
    }
    if (!parsed)
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return false;
    // The definition is fetched counted; the previous one is let go.
    AnimationSystem* system = g_pAnimationSystem;
    CStr defName = root->Attribute("def", static_cast<const char*>(nullptr));
    SetDef(system && defName.cstr() ? system->GetAnimsetDef(defName) : nullptr);
    if (!m_pDef)
        return false;
    CreateNodes();

    for (const TiXmlElement* section = root->FirstChildElement(); section; section = section->NextSiblingElement()) {
        const CStr kind(section->Value());
        if (kind == CStr("nodes")) {
            for (const TiXmlElement* e = section->FirstChildElement("node"); e; e = e->NextSiblingElement("node")) {
                const char* name = e->Attribute("name", static_cast<const char*>(nullptr)).cstr();
                AnimGraphNode* node = name && *name ? FindNode(name) : nullptr;
                if (!node)
                    return false;
                if (const TiXmlElement* editor = e->FirstChildElement("editor"))
                    node->SetGraphPos(AttributeFloat(editor, "GraphX", 0.0f), AttributeFloat(editor, "GraphY", 0.0f));
            }
        } else if (kind == CStr("edges")) {
            for (const TiXmlElement* e = section->FirstChildElement("edge"); e; e = e->NextSiblingElement("edge")) {
                const char* src = e->Attribute("src", static_cast<const char*>(nullptr)).cstr();
                const char* dst = e->Attribute("dst", static_cast<const char*>(nullptr)).cstr();
                AnimGraphNode* a = src && *src ? FindNode(src) : nullptr;
                AnimGraphNode* b = dst && *dst ? FindNode(dst) : nullptr;
                if (!a || !b)
                    return false;
                AnimGraphEdge* edge = CreateEdge(a, b);
                edge->SetFPS(AttributeFloat(e, "fps", 30.0f));
                edge->SetBlendIn(AttributeFloat(e, "BlendIn", 0.0f));
                edge->SetBlendOut(AttributeFloat(e, "BlendOut", 0.0f));
                if (!AddEdge(edge))
                    DestroyEdge(edge); // a second edge between one pair
            }
        } else if (kind == CStr("editor")) {
            m_fViewX = AttributeFloat(section, "ViewPosX", 0.0f);
            m_fViewY = AttributeFloat(section, "ViewPosY", 0.0f);
            const char* zoom = section->Attribute("ZoomLevel", static_cast<const char*>(nullptr)).cstr();
            m_iZoom = zoom ? static_cast<uint>(std::atoi(zoom)) : 0;
        }
    }
    return true;
}

bool AnimGraph::Save() const
{
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && GetName().cstr() ? fs->Open(GetName().cstr(), FILEMODE_CREATE) : nullptr;
    if (!file)
        return false;
    TiXmlDocument document;
    auto* root = new TiXmlElement("animgraph");
    document.LinkEndChild(root);
    root->SetAttribute("version", "1.0");
    root->SetAttribute("def", m_pDef ? m_pDef->GetName().cstr() : "");
    auto* nodes = new TiXmlElement("nodes");
    root->LinkEndChild(nodes);
    for (const AnimGraphNode* node : m_Nodes) {
        auto* e = new TiXmlElement("node");
        nodes->LinkEndChild(e);
        const char* name = GetNodeName(node);
        e->SetAttribute("name", name ? name : "");
        auto* editor = new TiXmlElement("editor");
        e->LinkEndChild(editor);
        SetInt(editor, "GraphX", "%d", ToSavedInt(node->GetGraphPosX()));
        SetInt(editor, "GraphY", "%d", ToSavedInt(node->GetGraphPosY()));
    }
    auto* edges = new TiXmlElement("edges");
    root->LinkEndChild(edges);
    for (const AnimGraphEdge* edge : m_Edges) {
        auto* e = new TiXmlElement("edge");
        edges->LinkEndChild(e);
        const char* src = GetNodeName(edge->GetSrc());
        const char* dst = GetNodeName(edge->GetDst());
        e->SetAttribute("src", src ? src : "");
        e->SetAttribute("dst", dst ? dst : "");
        SetFormatted(e, "fps", "%f", edge->GetParms().fps);
        SetFormatted(e, "BlendIn", "%f", edge->GetParms().blendIn);
        SetFormatted(e, "BlendOut", "%f", edge->GetParms().blendOut);
    }
    auto* editor = new TiXmlElement("editor");
    root->LinkEndChild(editor);
    SetFormatted(editor, "ViewPosX", "%f", m_fViewX);
    SetFormatted(editor, "ViewPosY", "%f", m_fViewY);
    SetInt(editor, "ZoomLevel", "%i", static_cast<int>(m_iZoom));
    CFileOutputStream stream(file, false);
    document.SaveFile(stream);
    stream.Close();
    return true;
}

} // namespace qlr
