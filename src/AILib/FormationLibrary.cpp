#include "AILib/FormationLibrary.h"

#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_xml.h"

FormationLibrary& FormationLibrary::Shared()
{
    // Never destroyed: holders that outlive the statics still find it.
    static FormationLibrary* const library = new FormationLibrary();
    return *library;
}

size_t FormationLibrary::Load()
{
    qlr::CFileInputStream stream(m_fileName.c_str());
    if (!stream.IsOpen())
        return 0;
    return Read(stream);
}

size_t FormationLibrary::Read(qlr::CInputStream& stream)
{
    qlr::TiXmlDocument document;
    if (!document.LoadFile(stream)) {
        qlr::LogSeamF(2, "!!! Formations %s: not read (%s)", m_fileName.c_str(),
                      document.ErrorDesc() ? document.ErrorDesc() : "no document");
        return 0;
    }
    const qlr::TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    size_t added = 0;
    int element = 0;
    for (const qlr::TiXmlElement* node = root->FirstChildElement("formation"); node;
         node = node->NextSiblingElement("formation"), ++element) {
        const qlr::CStr id = node->Attribute("id", static_cast<const char*>(nullptr));
        const qlr::CStr coherence = node->Attribute("coherence", static_cast<const char*>(nullptr));
        if (id.IsEmpty() || coherence.IsEmpty()) {
            qlr::LogSeamF(2, "!!! Formations %s: formation %d has no %s; skipped", m_fileName.c_str(), element,
                          id.IsEmpty() ? "id" : "coherence");
            continue;
        }
        auto formation = std::make_unique<Formation>(id.ToInt(0), coherence.ToFloat(Formation::kDefaultCoherence));
        int slot = 0;
        for (const qlr::TiXmlElement* s = node->FirstChildElement("slot"); s; s = s->NextSiblingElement("slot"), ++slot) {
            const qlr::CStr x = s->Attribute("x", static_cast<const char*>(nullptr));
            const qlr::CStr y = s->Attribute("y", static_cast<const char*>(nullptr));
            const qlr::CStr z = s->Attribute("z", static_cast<const char*>(nullptr));
            if (x.IsEmpty() || y.IsEmpty() || z.IsEmpty()) {
                qlr::LogSeamF(2, "!!! Formations %s: slot %d of formation %d lacks a coordinate; skipped",
                              m_fileName.c_str(), slot, element);
                continue;
            }
            formation->AddSlot(qlr::Vector3(x.ToFloat(0.0f), y.ToFloat(0.0f), z.ToFloat(0.0f)));
        }
        m_formations.push_back(std::move(formation));
        ++added;
    }
    return added;
}

void FormationLibrary::AddHolder()
{
    if (m_formations.empty())
        Load();
    ++m_holders;
}

void FormationLibrary::RemoveHolder()
{
    if (m_holders > 0 && --m_holders == 0)
        m_formations.clear();
}
