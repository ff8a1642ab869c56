#include "particles/qlr_loadspriteresource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_readnamedfile.h"
#include "files/qlr_tparser.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_sprite.h"

namespace qlr {

namespace {

// The numbers that follow the keyword, at most `capacity` of them.
uint SpriteNumbers(EParser& parser, float* out, uint capacity)
{
    uint count = 0;
    while (count < capacity && parser.NextToken(false) && !parser.EndOfLine()) {
        const TToken* token = parser.GetCurrentTokenPtr();
        if (!token || token->type != TT_NUMBER)
            break;
        out[count++] = static_cast<float>(std::strtod(token->text, nullptr));
    }
    return count;
}

// The material name of a frame line: the word, or a quoted name without
// its quotes.
std::string SpriteFrameName(const TToken& token)
{
    const size_t length = std::strlen(token.text);
    if (token.type == TT_QSTRING && length >= 2 && token.text[0] == '"')
        return std::string(token.text + 1, length - 2);
    return std::string(token.text, length);
}

} // namespace

LoadSpriteResource::LoadSpriteResource(Sprite* sprite) : LoadVObjectResource(sprite), m_pSprite(sprite)
{
    if (m_pSprite)
        m_pSprite->AddRef();
}

LoadSpriteResource::~LoadSpriteResource()
{
    FreeMaterials();
    if (m_pSprite) {
        // Only the sprite's own pending request is this loader (Load runs
        // a private one).
        if (m_pSprite->GetPendingRequest() == this)
            m_pSprite->FinishLoading(this);
        m_pSprite->Release();
    }
}

void LoadSpriteResource::FreeMaterials()
{
    for (Material* m : m_Materials) {
        m->Unload();
        m->Release();
    }
    m_Materials.clear();
    m_Frames.clear();
}

CStr LoadSpriteResource::GetName()
{
    return m_pSprite ? m_pSprite->GetName() : CStr();
}

bool LoadSpriteResource::DoLoad()
{
    return ReadNamedFile(GetName(), [this](CInputStream* stream) { return Load(stream); });
}

bool LoadSpriteResource::Load(CInputStream* stream)
{
    FreeMaterials();
    m_fHalfWidth = m_fHalfHeight = 0.0f;
    m_Direction = Vector3(0.0f, 0.0f, 1.0f);
    m_Box = AAB(0, 0, 0, 0, 0, 0);
    m_fRadius = 0.0f;
    m_iMaxDistance = 0x7FFFFFFF;
    if (!stream || !stream->IsOpen())
        return false;
    const int size = std::max(stream->GetSize(), 0);
    std::vector<char> bytes(static_cast<size_t>(size));
    const int got = size > 0 ? std::max(stream->Read(bytes.data(), size), 0) : 0;

    const CStr spriteName = GetName();
    const char* file = spriteName.cstr() ? spriteName.cstr() : "";
    EParser parser;
    if (parser.Parse(CStr(file), bytes.data(), got) != PE_OK || parser.GetNumLines() == 0)
        return false;

    float width = -1.0f, height = -1.0f;
    Vector3 direction(0.0f, 0.0f, 1.0f);
    std::vector<std::string> names;
    std::vector<uint> frames;
    for (int line = 0; line < parser.GetNumLines(); ++line) {
        parser.BeginLine(line);
        if (parser.EndOfLine())
            continue;
        const TToken* keyword = parser.GetCurrentTokenPtr();
        if (!keyword || !keyword->text)
            continue;
        if (keyword->type != TT_QSTRING && qlr_strcmpi(keyword->text, "size") == 0) {
            float v[2];
            const uint n = SpriteNumbers(parser, v, 2);
            if (n >= 1) {
                width = v[0];
                height = n == 2 ? v[1] : v[0];
            }
            continue;
        }
        if (keyword->type != TT_QSTRING && qlr_strcmpi(keyword->text, "direction") == 0) {
            float v[3];
            if (SpriteNumbers(parser, v, 3) == 3)
                direction = Vector3(v[0], v[1], v[2]);
            continue;
        }
        if (keyword->type != TT_QSTRING && qlr_strcmpi(keyword->text, "framegroup") == 0)
            continue;
        const std::string name = SpriteFrameName(*keyword);
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            if (names.size() == MAX_MATERIALS) {
                LogSeamF(4, "Sprite %s names more than %u materials", file, MAX_MATERIALS);
                return false;
            }
            names.push_back(name);
        }
        frames.push_back(uint(std::find(names.begin(), names.end(), name) - names.begin()));
    }
    if (names.empty())
        return false;

    MaterialSystem* system = GetMaterialSystem();
    int maxDistance = -1;
    for (const std::string& name : names) {
        Material* material = system ? system->GetMaterialForFormat(CStr(name.c_str()), 0) : nullptr;
        if (!material) {
            LogSeamF(4, "Sprite %s cannot find material %s", file, name.c_str());
            FreeMaterials();
            return false;
        }
        material->Load();
        m_Materials.push_back(material);
        maxDistance = std::max(maxDistance, material->GetMaxDistance());
    }
    m_Frames.swap(frames);

    m_fHalfWidth = std::max(width * 0.5f, 0.0f);
    m_fHalfHeight = std::max(height * 0.5f, 0.0f);
    m_Direction = direction;
    const float r = std::max(m_fHalfWidth, m_fHalfHeight);
    m_Box = AAB(-r, -r, -r, r, r, r);
    m_fRadius = r * std::sqrt(3.0f);
    m_iMaxDistance = maxDistance;
    return true;
}

void LoadSpriteResource::Apply()
{
    if (m_pSprite)
        m_pSprite->Apply(*this);
}

} // namespace qlr
