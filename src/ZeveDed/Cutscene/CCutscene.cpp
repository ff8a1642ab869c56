// The cutscene timeline: loading a cutscene file, running its actions in
// time and putting the world back when it ends. A cutscene is loaded while
// the game shows its busy screen, so the file is parsed on the busy job's
// worker into a ParseResult of its own; only back on the main thread are its
// script fragments compiled (scripts run there) and the result adopted, so a
// file that fails to parse leaves no half-read timeline. Play,
// Begin and Process then walk the actions by time in hundredths of a second
// (the file's milliseconds divided by ten): actors animate, sounds and
// dialogs play, fragments run, and the camera follows the cutscene point's
// camera model towards its targets. Fades, the letterbox and the post-process
// settings a cutscene changes (depth of field, film grain, SSAO, smart
// gamma) go through the stage and are restored by Unload.
#include "ZeveDed/Cutscene/CCutscene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "ZeveDed/Cutscene/CutsceneEffects.h"
#include "ZeveDed/Cutscene/CutsceneScriptErrorHandler.h"
#include "ZeveDed/Cutscene/CutsceneStage.h"
#include "ZeveDed/Cutscene/DialogFiles.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "common/qlr_scanfloats.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"
#include "models/qlr_animation.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_entity.h"
#include "world/qlr_gamescript.h"

namespace {

constexpr std::size_t kMaxAnimations = 0xFFFF;
constexpr std::uint16_t kNoIndex = 0xFFFF;
CCutscene::JobRunner g_runner = nullptr;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A numeric attribute read as text; missing or not a number reads as 0.
double Finite(const char* text);

// What the file's reader takes from an element, whether it comes from a
// document tree or from an element table: an attribute's text (null when
// absent), the element's first text (null when its first child is no
// text), and its attributes in their order.
const char* AttributeOf(const qlr::TiXmlElement* element, const char* name)
{
    return element->Attribute(name, static_cast<const char*>(nullptr)).cstr();
}

const char* AttributeOf(const qlr::XmlElementTable::Element* element, const char* name)
{
    return element->Attribute(name);
}

const char* TextOf(const qlr::TiXmlElement* element)
{
    return element->GetText();
}

const char* TextOf(const qlr::XmlElementTable::Element* element)
{
    return element->text;
}

template <class F>
void ForEachAttribute(const qlr::TiXmlElement* element, F&& take)
{
    for (const qlr::TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        take(a->Name(), a->Value());
}

template <class F>
void ForEachAttribute(const qlr::XmlElementTable::Element* element, F&& take)
{
    for (qlr::uint i = 0; i < element->attributeCount; ++i)
        take(element->attributes[i].name, element->attributes[i].value);
}

// The text after a leading declaration that says no more than the
// document's defaults (version "1.0", and the encoding "UTF-8" if any); the
// text itself when it starts otherwise. A declared UTF-8 document passes
// over the byte-order marks within it as white space, which a plain text
// does not: a text with a byte 0xEF keeps its declaration.
const char* SkipPlainDeclaration(const char* text)
{
    static constexpr char kOpen[] = "<?xml";
    if (!text || std::strncmp(text, kOpen, sizeof kOpen - 1) != 0)
        return text;
    const char* p = text + sizeof kOpen - 1;
    auto blanks = [&p]() {
        const char* from = p;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        return p != from;
    };
    auto take = [&p](const char* word) {
        const std::size_t n = std::strlen(word);
        if (std::strncmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    };
    if (!blanks() || !(take("version=\"1.0\"") || take("version='1.0'")))
        return text;
    const bool spaced = blanks();
    if (spaced && (take("encoding=\"UTF-8\"") || take("encoding=\"utf-8\"") || take("encoding='UTF-8'") ||
                   take("encoding='utf-8'")))
        blanks();
    return take("?>") && !std::strchr(p, '\xEF') ? p : text;
}

template <class E>
double Number(const E* element, const char* name)
{
    return Finite(AttributeOf(element, name));
}

template <class E>
std::string Text(const E* element, const char* name, const char* fallback)
{
    const char* text = AttributeOf(element, name);
    return text ? text : fallback;
}

bool IsIdentifier(const char* name)
{
    if (!name || !*name || std::isdigit(static_cast<unsigned char>(*name)))
        return false;
    for (const char* p = name; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return false;
    return true;
}

void ParseDeadFrames(const char* text, std::set<int>& out)
{
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const long frame = std::strtol(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (frame >= 0 && frame < 0x10000)
            out.insert(static_cast<int>(frame));
        p = end;
    }
}

double Finite(const char* text)
{
    if (!text || !*text)
        return 0.0;
    // The usual attribute is a plain decimal ("800", "-2", "12.5"), read
    // directly as strtod would read it; anything else (blanks, exponents,
    // other text after the number) goes to strtod.
    double plain = 0.0;
    bool exact = false;
    const char* end = qlr::ReadPlainDecimal(text, &plain, &exact);
    if (end && *end == '\0' && exact)
        return plain;
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

int ToInt(double value)
{
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// The attributes of one action, read in one pass over the element's
// attributes (an action has a handful; a lookup by name for each would
// walk them again and again). Missing ones read as 0 or empty.
struct ActionAttributes {
    double offset = 0, length = 0, overtime = 0;
    int fps = 0, blendIn = 0, blendOut = 0, index = 0, animIndex = 0;
    const char* deadFrames = "";
    const char* target = "";

    template <class E>
    explicit ActionAttributes(const E* element)
    {
        ForEachAttribute(element, [this](const char* name, const char* value) { Take(name, value); });
    }

    void Take(const char* name, const char* value)
    {
        if (!name || !value)
            return;
        switch (name[0]) {
        case 'o':
            if (std::strcmp(name, "offset") == 0)
                offset = Finite(value);
            else if (std::strcmp(name, "overtime") == 0)
                overtime = Finite(value);
            break;
        case 'l':
            if (std::strcmp(name, "length") == 0)
                length = Finite(value);
            break;
        case 'f':
            if (std::strcmp(name, "fps") == 0)
                fps = ToInt(Finite(value));
            break;
        case 'b':
            if (std::strcmp(name, "blendin") == 0)
                blendIn = ToInt(Finite(value));
            else if (std::strcmp(name, "blendout") == 0)
                blendOut = ToInt(Finite(value));
            break;
        case 'i':
            if (std::strcmp(name, "index") == 0)
                index = ToInt(Finite(value));
            break;
        case 'a':
            if (std::strcmp(name, "animindex") == 0)
                animIndex = ToInt(Finite(value));
            break;
        case 'd':
            if (std::strcmp(name, "deadframes") == 0)
                deadFrames = value;
            break;
        case 't':
            if (std::strcmp(name, "target") == 0)
                target = value;
            break;
        default:
            break;
        }
    }
};

int TrackType(const std::string& type)
{
    static const char* const names[] = {"anim", "camera", "CameraTarget", "dialog", "sound", "script"};
    for (int i = 0; i < 6; ++i)
        if (type == names[i])
            return i + 1;
    return CUTSCENE_NONE;
}

} // namespace

float CutsceneAnimParams::FrameAt(float progress, unsigned frames) const
{
    if (frames == 0)
        return 0.0f;
    float frame = static_cast<float>(frames - 1) * Clamp(progress, 0.0f, 1.0f);
    // Dead frames step back to the last frame that may show.
    while (frame >= 1.0f && deadFrames.count(static_cast<int>(frame)))
        frame = std::floor(frame) - 1.0f;
    if (frame < 0.0f)
        frame = 0.0f;
    return frame;
}

// What the worker's parse of a file produced: applied on the main thread
// when the file is sound, freed otherwise.
struct CCutscene::ParseResult {
    CutsceneData data;
    std::vector<qlr::Entity*> actors;
    struct Script {
        std::string function;
        std::string source;
    };
    std::vector<Script> scripts;
    bool ok = false;
};

CCutscene::CCutscene(CutsceneStage* stage, CutsceneEffects* post) : m_stage(stage), m_post(post)
{
    m_identity = qlr::Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
}

CCutscene::~CCutscene()
{
    if (m_data)
        Unload();
}

void CCutscene::SetJobRunner(JobRunner runner)
{
    g_runner = runner;
}

CutsceneData& CCutscene::EnsureData()
{
    if (!m_data)
        m_data = std::make_unique<CutsceneData>();
    return *m_data;
}

qlr::CStr CCutscene::GetOwnerName() const
{
    return qlr::CStr(m_stage ? m_stage->GetStageName() : "");
}

const qlr::Matrix43& CCutscene::GetOwnerTransform() const
{
    qlr::Entity* owner = m_stage ? m_stage->GetStageEntity() : nullptr;
    return owner ? owner->IGetMatrix() : m_identity;
}

void CCutscene::PlaceActors()
{
    if (m_stage)
        m_stage->PlaceActors();
}

bool CCutscene::Load(qlr::CInputStream* stream)
{
    if (!stream) {
        EnsureData();
        m_loaded.store(1);
        return true;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const int n = stream->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return LoadText(text.data(), text.size());
}

namespace {

// The parse of a cutscene file as a busy job: the worker parses, the loaded
// flag is set with the exchange whatever the parse answered.
class CutsceneParseJob : public ResourceBusyJob {
public:
    template <class F>
    explicit CutsceneParseJob(F&& parse, std::atomic<int>& loaded) : m_parse(parse), m_loaded(loaded)
    {
        m_showAnimation = false;
    }
    bool DoWork(void*) override
    {
        const bool result = m_parse();
        m_loaded.exchange(1);
        return result;
    }

private:
    std::function<bool()> m_parse;
    std::atomic<int>& m_loaded;
};

} // namespace

bool CCutscene::LoadText(const char* text, std::size_t length)
{
    CutsceneData& data = EnsureData();
    // A reload starts from the file again.
    if (!data.actions.empty() || !data.animations.empty())
        Unload(), EnsureData();
    if (m_flags & MAIN)
        CreateLetterbox();
    m_loaded.store(0);
    ParseResult parsed;
    std::string copy(text ? text : "", text ? length : 0);
    CutsceneParseJob job([&]() { return Parse(copy.c_str(), copy.size(), parsed); }, m_loaded);
    const bool ok = g_runner ? g_runner(job, nullptr) : RunBusyJob(job, nullptr);
    if (!ok) {
        for (qlr::Animation* animation : parsed.data.animations)
            if (animation && m_stage)
                m_stage->ReleaseAnimation(animation);
        return false;
    }
    // The fragments compile here, on the main thread, where scripts run.
    CompileScripts(parsed);
    Adopt(parsed);
    return true;
}

bool CCutscene::Parse(const char* text, std::size_t length, ParseResult& out)
{
    (void)length;
    // A plain file is read into an element table; anything the table
    // declines is read as a document, with the same result.
    {
        qlr::XmlElementTable table;
        if (table.Parse(SkipPlainDeclaration(text)))
            return ParseRoot(table.Root(), out);
    }
    qlr::TiXmlDocument document;
    document.Parse(text);
    if (document.Error())
        return false;
    return ParseRoot(document.RootElement(), out);
}

template <class E>
bool CCutscene::ParseRoot(const E* root, ParseResult& out)
{
    if (!root || std::strcmp(root->Value() ? root->Value() : "", "cutscene") != 0)
        return false;
    CutsceneData& data = out.data;
    data.startTime = static_cast<float>(Number(root, "StartTime") * 0.1);
    data.endTime = static_cast<float>(Number(root, "EndTime") * 0.1);
    data.currentTime = static_cast<float>(Number(root, "CurrentTime") * 0.1);
    data.resumeTime = data.startTime;
    const float half = std::max(0.0f, (data.endTime - data.startTime) / 2.0f);
    data.fadeIn = Clamp(static_cast<float>(Number(root, "FadeInTime") * 0.1), 0.0f, half);
    data.fadeOut = Clamp(static_cast<float>(Number(root, "FadeOutTime") * 0.1), 0.0f, half);

    const E* resources = nullptr;
    const E* actors = nullptr;
    for (const E* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Value();
        if (name && std::strcmp(name, "resources") == 0)
            resources = e;
        else if (name && std::strcmp(name, "actors") == 0)
            actors = e;
    }
    if (!resources || !actors)
        return false;

    if (m_stage)
        m_stage->BeginLoading();
    for (const E* group = resources->FirstChildElement("resgroup"); group;
         group = group->NextSiblingElement("resgroup")) {
        const std::string type = Text(group, "type", "");
        if (type == "anim") {
            for (const E* a = group->FirstChildElement("anim"); a; a = a->NextSiblingElement("anim")) {
                if (data.animations.size() >= kMaxAnimations)
                    break;
                const std::string path = Text(a, "data", "");
                const std::size_t dot = path.rfind('.');
                const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
                qlr::Animation* animation = nullptr;
                if (m_stage && (ext == "anm" || ext == "xanm"))
                    animation = m_stage->LoadAnimation(path.c_str(), ext == "xanm");
                data.animations.push_back(animation);
            }
        } else if (type == "dialog") {
            for (const E* d = group->FirstChildElement("dialog"); d;
                 d = d->NextSiblingElement("dialog"))
                data.dialogKeys.push_back(Text(d, "data", ""));
        } else if (type == "sound") {
            for (const E* s = group->FirstChildElement("sound"); s; s = s->NextSiblingElement("sound"))
                data.soundNames.push_back(Text(s, "data", ""));
        }
    }
    if (m_stage)
        m_stage->EndLoading();

    // Script actions need a module, which a point with a video has not, and
    // a point name that can name a function.
    const char* pointName = m_stage ? m_stage->GetStageName() : "";
    const bool scripts = m_stage && !m_stage->HasVideo() && qlr::ScriptContext::m_pCurrent;
    const bool scriptName = IsIdentifier(pointName);
    int event = 0;

    auto frames = [&](int index) -> unsigned {
        if (index < 0 || static_cast<std::size_t>(index) >= data.animations.size() || !data.animations[index])
            return 0;
        return data.animations[index]->GetNumFrames();
    };
    auto animIndex = [&](int index) -> std::uint16_t {
        return index < 0 || static_cast<std::size_t>(index) >= data.animations.size()
                   ? kNoIndex
                   : static_cast<std::uint16_t>(index);
    };

    for (const E* actor = actors->FirstChildElement("actor"); actor;
         actor = actor->NextSiblingElement("actor")) {
        const std::string name = Text(actor, "name", "");
        qlr::Entity* entity = m_stage ? m_stage->FindActor(name.c_str()) : nullptr;
        if (!entity)
            continue;
        if (std::find(data.actorNames.begin(), data.actorNames.end(), name) == data.actorNames.end()) {
            data.actorNames.push_back(name);
            out.actors.push_back(entity);
        }
        for (const E* track = actor->FirstChildElement("actions"); track;
             track = track->NextSiblingElement("actions")) {
            const int type = TrackType(Text(track, "type", ""));
            const bool enabled = Text(track, "enabled", "true") == "true";
            if (type == CUTSCENE_NONE || (!enabled && type != CUTSCENE_CAMERA))
                continue;
            if (type == CUTSCENE_SCRIPT && !scripts)
                continue;
            float runningEnd = 0.0f;
            for (const E* a = track->FirstChildElement("action"); a;
                 a = a->NextSiblingElement("action")) {
                const ActionAttributes attributes(a);
                const float start = static_cast<float>(attributes.offset * 0.1) + runningEnd;
                float length = static_cast<float>(attributes.length * 0.1);
                std::unique_ptr<CutsceneAction> action;
                switch (type) {
                case CUTSCENE_ANIM:
                case CUTSCENE_CAMERA: {
                    CutsceneAnimParams params;
                    params.fps = attributes.fps;
                    params.blendIn = attributes.blendIn;
                    params.blendOut = static_cast<std::uint32_t>(std::max(0, attributes.blendOut));
                    const int index = type == CUTSCENE_ANIM ? attributes.index : attributes.animIndex;
                    params.index = animIndex(index);
                    if (*attributes.deadFrames)
                        ParseDeadFrames(attributes.deadFrames, params.deadFrames);
                    const unsigned n = params.index == kNoIndex ? 0 : frames(params.index);
                    if (n > 1) {
                        if (params.fps > 0)
                            length = static_cast<float>(n - 1) / static_cast<float>(params.fps) * 100.0f;
                        else
                            qlr::LogSeamF(3, "Cutscene %s: animation %d without a frame rate keeps its length",
                                          pointName, index);
                    }
                    if (type == CUTSCENE_ANIM) {
                        length += static_cast<float>(params.blendOut) * 10.0f;
                        action = std::make_unique<CutsceneAnimAction>(CUTSCENE_ANIM, start, length);
                        action->actor = entity;
                    } else {
                        action = std::make_unique<CutsceneAction>(CUTSCENE_CAMERA, start, length);
                        action->enabled = enabled;
                    }
                    action->anim = std::move(params);
                    break;
                }
                case CUTSCENE_CAMERA_TARGET: {
                    CutsceneTargetKey key;
                    std::vector<CutsceneTargetKey>& keys = data.targetKeys;
                    if (keys.empty() && start > 0.0f)
                        keys.push_back(CutsceneTargetKey{});
                    key.target = attributes.target;
                    key.time = start;
                    auto at = std::lower_bound(keys.begin(), keys.end(), start,
                                               [](const CutsceneTargetKey& k, float t) { return k.time < t; });
                    if (at == keys.end() || at->time != start)
                        keys.insert(at, std::move(key));
                    break;
                }
                case CUTSCENE_DIALOG: {
                    const int index = attributes.index;
                    if (index < 0 || static_cast<std::size_t>(index) >= data.dialogKeys.size())
                        break;
                    action = std::make_unique<CutsceneAction>(CUTSCENE_DIALOG, start, length);
                    action->actor = entity;
                    action->dialogIndex = index;
                    action->overtime = static_cast<float>(attributes.overtime);
                    break;
                }
                case CUTSCENE_SOUND: {
                    const int index = attributes.index;
                    if (index < 0 || static_cast<std::size_t>(index) >= data.soundNames.size() || index >= 0xFFFF)
                        break;
                    action = std::make_unique<CutsceneAction>(CUTSCENE_SOUND, start, length);
                    action->actor = entity;
                    action->soundIndex = static_cast<std::uint16_t>(index);
                    break;
                }
                case CUTSCENE_SCRIPT: {
                    const int number = event++;
                    if (!scriptName)
                        break;
                    char function[160];
                    std::snprintf(function, sizeof function, "Cutscene_%s_Event%d", pointName, number);
                    const char* body = TextOf(a);
                    std::string source = std::string("void ") + function + "()\n{\n" + (body ? body : "") + "\n}\n\n\n";
                    out.scripts.push_back({function, std::move(source)});
                    action = std::make_unique<CutsceneAction>(CUTSCENE_SCRIPT, start, length);
                    action->function = function;
                    action->event = number;
                    break;
                }
                default:
                    break;
                }
                runningEnd = start + length;
                if (action) {
                    action->sequence = data.nextSequence++;
                    data.actions.push_back(std::move(action));
                }
            }
        }
    }
    // Sorted once by start, those that start together in the order they
    // were made (the sequence numbers are unique). Times that overflowed
    // into no number sort last, so the order stays a strict one.
    std::sort(data.actions.begin(), data.actions.end(),
              [](const std::unique_ptr<CutsceneAction>& x, const std::unique_ptr<CutsceneAction>& y) {
                  const float a = std::isnan(x->start) ? HUGE_VALF : x->start;
                  const float b = std::isnan(y->start) ? HUGE_VALF : y->start;
                  return a < b || (a == b && x->sequence < y->sequence);
              });
    if (!data.targetKeys.empty() && data.targetKeys.back().time < data.endTime) {
        CutsceneTargetKey last;
        last.time = data.endTime;
        data.targetKeys.push_back(last);
    }
    if (!scriptName && event > 0)
        qlr::LogSeamF(3, "Cutscene point name %s cannot name script events; its script actions are left out",
                      pointName);
    out.ok = true;
    return true;
}

void CCutscene::CompileScripts(ParseResult& parsed)
{
    if (parsed.scripts.empty() || !qlr::ScriptContext::m_pCurrent)
        return;
    qlr::ScriptContext* context = qlr::ScriptContext::m_pCurrent;
    qlr::ScriptModule* parent = m_stage ? m_stage->GetWorldScriptModule() : nullptr;
    qlr::ScriptModule* module = context->CreateModule("scripts/Cutscene.c", parent ? parent : context, 0x30000);
    if (!module) {
        qlr::LogSeamF(4, "Cannot create the script module of cutscene %s", m_stage ? m_stage->GetStageName() : "");
        return;
    }
    CutsceneScriptErrorHandler handler;
    qlr::GameScriptParseErrorRelay relay(&handler);
    relay.Set("", "", 0);
    qlr::EParser parser;
    parser.SetErrorHandler(&relay);
    qlr::CCompiler compiler;
    compiler.SetListing(false);
    compiler.Begin(context, module, "scripts/Cutscene.lst");
    std::set<std::string> failed;
    for (const ParseResult::Script& script : parsed.scripts) {
        handler.SetFunction(script.function.c_str());
        const unsigned errors = handler.GetErrorCount();
        parser.Clear();
        if (parser.Parse(qlr::CStr("_memory_"), script.source.c_str(), static_cast<int>(script.source.size())) ==
            qlr::PE_OK)
            compiler.CompileFragment(&parser, nullptr);
        if (handler.GetErrorCount() != errors)
            failed.insert(script.function);
    }
    compiler.End();
    // An action whose body did not compile raises its event but runs no
    // half-made function.
    for (auto& action : parsed.data.actions)
        if (action->kind == CUTSCENE_SCRIPT && failed.count(action->function))
            action->function.clear();
    parsed.data.module = module;
}

void CCutscene::Adopt(ParseResult& parsed)
{
    CutsceneData& data = EnsureData();
    CutsceneData& file = parsed.data;
    data.startTime = file.startTime;
    data.endTime = file.endTime;
    data.currentTime = file.currentTime;
    data.resumeTime = file.resumeTime;
    data.fadeIn = file.fadeIn;
    data.fadeOut = file.fadeOut;
    data.actorNames = std::move(file.actorNames);
    data.animations = std::move(file.animations);
    data.dialogKeys = std::move(file.dialogKeys);
    data.soundNames = std::move(file.soundNames);
    data.actions = std::move(file.actions);
    data.targetKeys = std::move(file.targetKeys);
    data.nextSequence = file.nextSequence;
    data.module = file.module;
    m_actors = std::move(parsed.actors);
}

void CCutscene::Unload()
{
    if (m_data) {
        if (m_post && m_dofSaved) {
            m_post->RestoreDOF();
            m_post->DropSavedDOF();
        }
        if (m_post && IsMain()) {
            m_post->ReleaseDOF();
            m_post->ApplySSAO("");
            m_post->SetFilmGrain(StageWorld(), "", m_data->otherWorld);
        }
        m_dofSaved = false;
        if (m_stage)
            for (qlr::Entity* actor : m_actors)
                m_stage->ResetActor(actor);
        for (int id : m_data->sounds)
            if (m_stage)
                m_stage->StopSound(id);
        if (m_data->bars && m_stage)
            m_stage->RemoveLetterbox();
        if (m_data->module)
            m_data->module->Release();
        for (qlr::Animation* animation : m_data->animations)
            if (animation && m_stage)
                m_stage->ReleaseAnimation(animation);
        m_data.reset();
    }
    m_actors.clear();
    m_hasCamera = false;
    m_loaded.exchange(0);
}

bool CCutscene::Play(int camera, int otherWorld, bool ingame, int loopMode, bool option)
{
    CutsceneData& data = EnsureData();
    data.camera = camera;
    data.otherWorld = otherWorld != 0;
    data.loopMode = loopMode;
    data.focusDuration = 0.0f;
    data.focusElapsed = 0.0f;
    data.state = STARTING;
    SetFlag(INGAME, ingame);
    SetFlag(LETTERBOX, !ingame);
    SetFlag(OPTION, option);
    SetFlag(FINISHED, false);
    if (IsMain() && m_stage)
        m_stage->StopCameraEffect();
    if (IsMain() && m_post && m_post->FindDepthOfField() && !m_dofSaved) {
        m_post->SaveDOF();
        m_dofSaved = true;
    }
    return true;
}

void CCutscene::Begin()
{
    CutsceneData& data = EnsureData();
    // The command line: blank-separated words.
    std::istringstream words(data.commandLine);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "-adddialog" && i + 4 < w.size()) {
            AddDialogAction(w[i + 1].c_str(), static_cast<float>(std::atof(w[i + 2].c_str())), w[i + 3].c_str(),
                            static_cast<float>(std::atof(w[i + 4].c_str())));
            i += 4;
        } else if (w[i] == "-endtime" && i + 1 < w.size()) {
            const double end = std::atof(w[++i].c_str());
            if (std::isfinite(end))
                data.endTime = static_cast<float>(end);
        } else if (w[i] == "-stopafterdialogs") {
            data.stopAfterDialogs = true;
        }
    }
    float s = data.startOverride;
    if (s >= 0.0f)
        s = Clamp(s, 0.0f, std::max(0.0f, data.endTime));
    if (s == 0.0f)
        s = data.startTime;
    data.currentTime = s;
    data.resumeTime = std::max(s, data.minimumStart);
    if (m_stage && !m_stage->HasVideo())
        m_stage->PlaceActors();
    if (m_stage)
        for (qlr::Entity* actor : m_actors)
            if (m_stage->IsGameEntity(actor))
                m_stage->BeginActor(actor);
    Seek(data.currentTime, data.camera, 1);
    data.state = RUNNING;
}

void CCutscene::Seek(float time, int camera, int)
{
    CutsceneData& data = EnsureData();
    data.currentTime = time;
    data.camera = camera;
    data.targetCursor = -1;
    data.active.clear();
    for (auto& action : data.actions) {
        action->flags = 0;
        if (action->start < time) {
            action->flags |= CutsceneAction::STARTED;
            data.active.push_back(action.get());
        }
        if (action->start + action->length < time)
            action->flags |= CutsceneAction::FINISHED;
    }
    bool dialog = false;
    for (auto& action : data.actions) {
        if (action->start <= time && time <= action->start + action->length) {
            action->flags |= CutsceneAction::APPLIED;
            ShowAction(*action, time, true, 0.0f);
            dialog = dialog || action->kind == CUTSCENE_DIALOG;
        }
    }
    if (IsMain() && !IsIngame())
        ApplyFade();
    if (!dialog && m_stage && m_stage->IsEditor())
        m_stage->ClearDialogs(0);
}

void CCutscene::ShowAction(CutsceneAction& action, float time, bool seeking, float timeSlice)
{
    if (!m_stage || !m_data)
        return;
    const float eff = action.EffectiveLength();
    const float p = eff > 0.0f ? Clamp((time - action.start) / eff, 0.0f, 1.0f) : 1.0f;
    switch (action.kind) {
    case CUTSCENE_ANIM: {
        qlr::Animation* animation =
            action.anim.index < m_data->animations.size() ? m_data->animations[action.anim.index] : nullptr;
        if (!animation || !action.actor)
            return;
        const float frame = action.anim.FrameAt(p, animation->GetNumFrames());
        // An actor plays by its own time unless frames must be skipped;
        // a seek puts it at the frame.
        m_stage->ShowActorFrame(action.actor, animation, frame, p, action.anim.deadFrames.empty() && !seeking,
                                timeSlice);
        break;
    }
    case CUTSCENE_CAMERA: {
        qlr::Animation* animation =
            action.anim.index < m_data->animations.size() ? m_data->animations[action.anim.index] : nullptr;
        if (!animation)
            return;
        const float frame = action.anim.FrameAt(p, animation->GetNumFrames());
        m_hasCamera = m_stage->ShowCameraFrame(animation, frame, m_fovBone, m_cameraBone);
        qlr::Matrix43 out;
        if (m_hasCamera)
            UpdateCamera(action.enabled, out);
        break;
    }
    case CUTSCENE_DIALOG:
        ShowLipsync(action, time, seeking);
        break;
    default:
        break;
    }
}

void CCutscene::ShowLipsync(const CutsceneAction& action, float time, bool seeking)
{
    // A seek gives the speaking character its line at the dialog's time;
    // afterwards the dialog display carries it on, except in the editor,
    // where the mouth follows the cutscene's own time.
    if (!action.actor || action.actor == m_stage->GetStageEntity() || (!seeking && !m_stage->IsEditor()))
        return;
    game::LipsyncPlayer* speech = m_stage->GetLipsyncPlayer(action.actor);
    if (!speech)
        return;
    if (seeking) {
        const std::size_t key = static_cast<std::size_t>(action.dialogIndex);
        if (key >= m_data->dialogKeys.size())
            return;
        const std::string file = ResolveLipsyncFile(m_data->dialogKeys[key].c_str());
        if (!speech->Play(file.c_str(), false, true, true))
            return;
    } else if (speech->GetLength() <= 0.0f) {
        return;
    }
    // Dialog time in hundredths, the player's in milliseconds.
    const float position = Clamp(time - action.start, 0.0f, std::max(0.0f, action.length - action.overtime));
    speech->Evaluate(position * 10.0f);
}

int CCutscene::SoundGroup(const CutsceneAction& action) const
{
    if (m_stage && m_stage->HasVideo())
        return 4;
    return m_data->currentTime - action.start <= 100.0f ? (m_data->otherWorld ? 1 : 0) : -1;
}

void CCutscene::BeginAction(CutsceneAction& action)
{
    CutsceneData& data = *m_data;
    switch (action.kind) {
    case CUTSCENE_ANIM: {
        qlr::Animation* animation =
            action.anim.index < data.animations.size() ? data.animations[action.anim.index] : nullptr;
        if (animation && action.actor && m_stage)
            m_stage->StartActorAnimation(action.actor, animation, action.anim.blendIn, action.anim.blendOut,
                                         action.anim.fps, action.anim.blendOut ? 21 : 5);
        data.active.push_back(&action);
        break;
    }
    case CUTSCENE_CAMERA: {
        qlr::Animation* animation =
            action.anim.index < data.animations.size() ? data.animations[action.anim.index] : nullptr;
        if (animation && m_stage)
            m_stage->StartCameraAnimation(animation);
        data.active.push_back(&action);
        break;
    }
    case CUTSCENE_DIALOG: {
        if (!m_stage)
            break;
        const std::string subtitle = "#" + data.dialogKeys[static_cast<std::size_t>(action.dialogIndex)];
        qlr::Entity* speaker = action.actor == m_stage->GetStageEntity() ? nullptr : action.actor;
        int mode = 2;
        if (m_stage->IsEditor() || m_stage->HasVideo())
            mode = 0;
        else if (IsMain())
            mode = IsIngame() ? 1 : 0;
        const int id =
            m_stage->PlayDialog(subtitle, speaker, mode, SoundGroup(action), action.overtime, !speaker || IsIngame());
        action.sound = id;
        if (id)
            data.sounds.push_back(id);
        else if (!m_stage->IsEditor())
            // Without a sound a dialog shows for two seconds at least; an
            // open-ended one for two seconds and its overtime.
            action.length = action.length == CutsceneAction::OPEN_LENGTH ? 200.0f + std::max(0.0f, action.overtime)
                                                                         : std::max(action.length, 200.0f);
        data.active.push_back(&action);
        break;
    }
    case CUTSCENE_SOUND: {
        if (!m_stage || action.soundIndex >= data.soundNames.size())
            break;
        const unsigned flags = action.actor == m_stage->GetStageEntity() ? 0x50000u : 0x90000u;
        const int id = m_stage->PlaySound(data.soundNames[action.soundIndex].c_str(), flags, action.actor,
                                          SoundGroup(action));
        if (id)
            data.sounds.push_back(id);
        break;
    }
    case CUTSCENE_SCRIPT:
        if (action.start >= data.resumeTime) {
            if (data.module && !action.function.empty())
                data.module->CallFunction(action.function.c_str());
            if (m_stage)
                m_stage->RaiseTimelineEvent(action.event + 1);
        }
        action.flags |= CutsceneAction::FINISHED;
        break;
    default:
        break;
    }
}

bool CCutscene::DialogRunning() const
{
    for (const auto& action : m_data->actions)
        if (action->kind == CUTSCENE_DIALOG && !(action->flags & CutsceneAction::FINISHED))
            return true;
    return false;
}

float CCutscene::Process(float timeSlice)
{
    if (!m_data || m_data->state == IDLE)
        return m_data ? m_data->currentTime : 0.0f;
    CutsceneData& data = *m_data;
    data.currentTime = std::min(data.currentTime + timeSlice * 100.0f, data.endTime);
    const float now = data.currentTime;

    // The active actions.
    std::vector<CutsceneAction*> ended;
    for (CutsceneAction* action : data.active) {
        ShowAction(*action, now, false, timeSlice);
        const bool silent = action->kind == CUTSCENE_DIALOG && action->length == CutsceneAction::OPEN_LENGTH &&
                            action->sound && m_stage && !m_stage->IsDialogPlaying(action->sound);
        if (silent || action->start + action->EffectiveLength() <= now)
            ended.push_back(action);
    }
    for (CutsceneAction* action : ended) {
        action->flags |= CutsceneAction::FINISHED;
        data.active.erase(std::remove(data.active.begin(), data.active.end(), action), data.active.end());
    }
    // The pending ones; a begun action may add to the list only through
    // the active list, so the walk is by index.
    for (std::size_t i = 0; i < data.actions.size() && data.actions[i]->start <= now; ++i) {
        CutsceneAction& action = *data.actions[i];
        if (action.flags & (CutsceneAction::FINISHED | CutsceneAction::STARTED))
            continue;
        action.flags |= CutsceneAction::STARTED;
        BeginAction(action);
        if (!m_data)
            return 0.0f;
    }
    if (m_stage)
        for (qlr::Entity* actor : m_actors)
            if (m_stage->IsGameEntity(actor))
                m_stage->UpdateActor(actor);
    if (IsMain() && !IsIngame())
        ApplyFade();
    if (data.focusDuration > 0.0f) {
        data.focusElapsed = std::min(data.focusElapsed + timeSlice * 100.0f, data.focusDuration);
        const float t = Clamp(data.focusElapsed / data.focusDuration, 0.0f, 1.0f);
        const float focus = data.focusFrom * (1.0f - t) + data.focusTo * t;
        if (data.focusElapsed == data.focusDuration)
            data.focusDuration = 0.0f;
        if (m_post && m_post->HasDepthOfField()) {
            const float scale = m_post->GetFocusScale();
            m_post->SetDOFVariable("focal_distance", scale > 0.0f ? focus / scale : 0.0f);
        }
    }
    if (data.endTime <= data.currentTime) {
        if (data.loopMode == 1) {
            data.currentTime = data.startTime;
            Seek(data.currentTime, data.camera, 1);
        } else if (data.loopMode != 2) {
            SetFlag(FINISHED, true);
            Finish();
        }
    } else if (data.stopAfterDialogs) {
        // Ends once every dialog has run (those still to start count as
        // running).
        if (!DialogRunning()) {
            SetFlag(FINISHED, true);
            Finish();
        }
    } else if (m_stage && m_stage->HasVideo() && !m_stage->IsVideoActive()) {
        SetFlag(FINISHED, true);
        Finish();
    }
    return data.currentTime;
}

void CCutscene::Finish()
{
    if (!m_data)
        return;
    CutsceneData& data = *m_data;
    if (m_stage) {
        for (qlr::Entity* actor : m_actors)
            if (m_stage->IsGameEntity(actor))
                m_stage->EndActor(actor);
        if (!m_stage->IsEditor() && m_stage->HasDialogDisplay() && (IsMain() || m_stage->HasVideo()))
            m_stage->ClearDialogs(0);
        for (int id : data.sounds)
            m_stage->StopSound(id);
    }
    data.sounds.clear();
    data.active.clear();
    if (IsMain() && !IsIngame() && data.fadeOut == 0.0f && m_stage && !m_stage->IsListedByGame())
        m_stage->SetFade(0.0f);
    data.state = IDLE;
}

float CCutscene::FadeAt(float c) const
{
    const float fi = m_data->fadeIn, fo = m_data->fadeOut, e = m_data->endTime;
    const bool nearIn = c >= 0.0f && c <= fi + 100.0f;
    const bool nearOut = c >= e - fo - 100.0f && c <= e;
    if (!nearIn && !nearOut)
        return -1.0f;
    const bool inFadeIn = c >= 0.0f && c <= fi;
    const bool inFadeOut = c >= e - fo && c <= e;
    float visibility = 1.0f;
    if (inFadeIn)
        visibility = fi > 0.0f ? c / fi : 1.0f;
    else if (inFadeOut)
        visibility = fo > 0.0f ? 1.0f - (c - (e - fo)) / fo : 0.0f;
    visibility = Clamp(visibility, 0.0f, 1.0f);
    if ((inFadeIn && fi > 0.0f) || (inFadeOut && !inFadeIn && fo > 0.0f))
        return 1.0f - visibility;
    return 0.0f;
}

void CCutscene::ApplyFade()
{
    if (!m_stage)
        return;
    const float fade = FadeAt(m_data->currentTime);
    if (fade >= 0.0f && fade != m_stage->GetFade())
        m_stage->SetFade(fade);
}

int CCutscene::BarHeight(int width, int height)
{
    const long long h = static_cast<long long>(height) - static_cast<long long>(static_cast<double>(width) * 0.5625);
    if (h < 0)
        return 0;
    return static_cast<int>((h + (h % 2)) / 2);
}

void CCutscene::CreateLetterbox()
{
    if (!IsMain() || IsIngame() || !m_stage || m_stage->HasVideo())
        return;
    CutsceneData& data = EnsureData();
    m_stage->GetScreenSize(data.screenWidth, data.screenHeight);
    data.barHeight = BarHeight(data.screenWidth, data.screenHeight);
    data.bars = true;
    m_stage->ShowLetterbox(data.screenWidth, data.screenHeight, data.barHeight);
}

bool CCutscene::UpdateCamera(bool apply, qlr::Matrix43& out)
{
    if (!m_hasCamera || !m_data)
        return false;
    CutsceneData& data = *m_data;
    const qlr::Vector3& t = m_fovBone.m[3];
    const float fov = Clamp(t.z * 3.125f, 1.0f, 179.0f);
    const float far = m_post ? m_post->GetFarDistance() : 160000.0f;
    const float focus = Clamp(t.x * 0.32f * 3.125f, 0.0f, far);
    float nearPlane = data.nearPlane;
    if (nearPlane == 0.0f)
        nearPlane = t.y * 0.32f * 3.125f;
    if (nearPlane == 0.0f)
        nearPlane = 5.0f;
    out = m_cameraBone;

    // Camera targets: the latest key at or before now and the next one.
    const std::vector<CutsceneTargetKey>& keys = data.targetKeys;
    if (!keys.empty() && m_stage) {
        const float now = data.currentTime;
        std::size_t prev = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].time <= now)
                prev = i;
        data.targetCursor = static_cast<int>(prev);
        const std::size_t next = prev + 1 < keys.size() ? prev + 1 : prev;
        const float span = keys[next].time - keys[prev].time;
        const float k = span > 0.0f ? Clamp((now - keys[prev].time) / span, 0.0f, 1.0f) : 1.0f;
        float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        auto direction = [&](const std::string& name, float d[3]) {
            float p[3];
            if (name.empty() || !m_stage->FindTargetPosition(name, p))
                return false;
            const float x = p[0] - out.m[3].x, y = p[1] - out.m[3].y, z = p[2] - out.m[3].z;
            const float len = std::sqrt(x * x + y * y + z * z);
            if (!(len > 1e-6f))
                return false;
            d[0] = x / len, d[1] = y / len, d[2] = z / len;
            return true;
        };
        const bool hasA = direction(keys[prev].target, a);
        const bool hasB = direction(keys[next].target, b);
        const float weight = Clamp((hasA ? 1.0f - k : 0.0f) + (hasB ? k : 0.0f), 0.0f, 1.0f);
        float d[3] = {a[0] * (1 - k) + b[0] * k, a[1] * (1 - k) + b[1] * k, a[2] * (1 - k) + b[2] * k};
        const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (weight > 0.0f && dl > 1e-6f) {
            const float blend = 1.0f - Clamp((std::cos(weight * 3.14159265f) + 1.0f) / 2.0f, 0.0f, 1.0f);
            // The view direction (third row) turns towards the target; the
            // other rows follow, kept upright.
            qlr::Vector3 f(d[0] / dl, d[1] / dl, d[2] / dl);
            qlr::Vector3 cur = out.m[2];
            qlr::Vector3 dir(cur.x + (f.x - cur.x) * blend, cur.y + (f.y - cur.y) * blend,
                             cur.z + (f.z - cur.z) * blend);
            const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            if (n > 1e-6f) {
                dir = qlr::Vector3(dir.x / n, dir.y / n, dir.z / n);
                const qlr::Vector3 up(0.0f, 1.0f, 0.0f);
                qlr::Vector3 right(up.y * dir.z - up.z * dir.y, up.z * dir.x - up.x * dir.z,
                                   up.x * dir.y - up.y * dir.x);
                const float rl = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
                if (rl > 1e-6f) {
                    right = qlr::Vector3(right.x / rl, right.y / rl, right.z / rl);
                    const qlr::Vector3 u(dir.y * right.z - dir.z * right.y, dir.z * right.x - dir.x * right.z,
                                         dir.x * right.y - dir.y * right.x);
                    out.m[0] = right;
                    out.m[1] = u;
                    out.m[2] = dir;
                }
            }
        }
    }
    if (apply && m_stage) {
        if (t.x > 0.0f) {
            data.focusDuration = 0.0f;
            if (m_post && m_post->HasDepthOfField()) {
                const float scale = m_post->GetFocusScale();
                m_post->SetDOFVariable("focal_distance", scale > 0.0f ? focus / scale : 0.0f);
            }
        }
        const float farPlane = data.farPlane > 0.0f ? data.farPlane : 160000.0f;
        m_stage->ApplyCamera(data.camera, fov, Clamp(nearPlane, 1.5f, 4096.0f), farPlane, out);
    }
    return true;
}

void CCutscene::SetCommandLine(const char* text)
{
    EnsureData().commandLine = text ? text : "";
}

bool CCutscene::AddDialogAction(const char* actor, float start, const char* key, float overtime)
{
    const char* k = key ? key : "";
    if (!m_data || !IsLoaded()) {
        qlr::LogSeamF(4, "Cutscene::AddDialogAction - cannot add dialog %s to inactive cutscene", k);
        return false;
    }
    if (m_data->state == RUNNING) {
        qlr::LogSeamF(4, "Cutscene::AddDialogAction - cannot add dialog %s to running cutscene", k);
        return false;
    }
    qlr::Entity* entity = nullptr;
    if (m_stage && actor)
        entity = std::strcmp(actor, "cutscene") == 0 ? m_stage->GetStageEntity() : m_stage->FindActor(actor);
    if (!entity) {
        qlr::LogSeamF(4, "Cutscene::AddDialogAction - cannot add dialog, because entity %s not exist!",
                      actor ? actor : "");
        return false;
    }
    if (!std::isfinite(start) || !std::isfinite(overtime))
        return false;
    CutsceneData& data = *m_data;
    auto found = std::find(data.dialogKeys.begin(), data.dialogKeys.end(), std::string(k));
    const int index = static_cast<int>(found - data.dialogKeys.begin());
    if (found == data.dialogKeys.end())
        data.dialogKeys.push_back(k);
    auto action = std::make_unique<CutsceneAction>(CUTSCENE_DIALOG, start, CutsceneAction::OPEN_LENGTH);
    action->actor = entity;
    action->overtime = overtime;
    action->dialogIndex = index;
    action->sequence = data.nextSequence++;
    auto at = std::upper_bound(data.actions.begin(), data.actions.end(), action.get(),
                               [](const CutsceneAction* x, const std::unique_ptr<CutsceneAction>& y) {
                                   return x->start < y->start || (x->start == y->start && x->sequence < y->sequence);
                               });
    data.actions.insert(at, std::move(action));
    return true;
}

bool CCutscene::SetCameraTargetKey(int index, const char* target)
{
    if (!m_data || index < 0 || static_cast<std::size_t>(index) >= m_data->targetKeys.size())
        return false;
    m_data->targetKeys[static_cast<std::size_t>(index)].target = target ? target : "";
    return true;
}

float CCutscene::GetDialogTime() const
{
    if (!m_data)
        return 0.0f;
    const float now = m_data->currentTime;
    for (const auto& action : m_data->actions)
        if (action->kind == CUTSCENE_DIALOG && (action->flags & CutsceneAction::STARTED) &&
            !(action->flags & CutsceneAction::FINISHED) && action->start <= now && now <= action->start + action->length)
            return action->start;
    return now;
}

void CCutscene::PauseSounds()
{
    if (!IsPlaying() || !m_stage)
        return;
    for (auto it = m_data->sounds.rbegin(); it != m_data->sounds.rend(); ++it)
        m_stage->PauseSound(*it);
}

void CCutscene::ResumeSounds()
{
    if (!IsPlaying() || !m_stage)
        return;
    for (auto it = m_data->sounds.rbegin(); it != m_data->sounds.rend(); ++it)
        m_stage->ResumeSound(*it);
}

// --- post-process and camera settings

bool CCutscene::Unloaded(const char* operation) const
{
    if (m_data)
        return false;
    qlr::LogSeamF(4, "Call to unloaded cutscene %s detected (%s)", GetName().cstr() ? GetName().cstr() : "",
                  operation);
    return true;
}

bool CCutscene::Post() const
{
    return m_post && m_post->HasDepthOfField();
}

void CCutscene::SetDOFFocus(float focus, float time)
{
    if (Unloaded("SetDOFFocus") || !Post())
        return;
    const float scale = m_post->GetFocusScale();
    focus = Clamp(focus, 0.0f, std::max(0.0f, scale));
    if (!(time > 0.0f)) {
        m_data->focusDuration = 0.0f;
        m_post->SetDOFVariable("focal_distance", scale > 0.0f ? focus / scale : 0.0f);
        return;
    }
    m_data->focusFrom = GetDOFFocus();
    m_data->focusTo = focus;
    m_data->focusElapsed = 0.0f;
    m_data->focusDuration = time;
}

float CCutscene::GetDOFFocus() const
{
    if (!m_data || !Post())
        return 0.0f;
    return m_post->GetDOFVariable("focal_distance") * m_post->GetFocusScale();
}

void CCutscene::SetDOFPower(float value)
{
    if (!Unloaded("SetDOFPower") && Post())
        m_post->SetDOFVariable("hyper_focal", value);
}

void CCutscene::SetDOFNearPower(float value)
{
    if (!Unloaded("SetDOFNearPower") && Post())
        m_post->SetDOFVariable("hyper_focal_near", value);
}

void CCutscene::SetDOFMaterial(const char* name)
{
    if (Unloaded("SetDOFMaterial") || !Post())
        return;
    if (!m_post->CopyToDOF(name ? name : ""))
        qlr::LogSeamF(3, "Cutscene::SetDOFMaterial -> material %s not found", name ? name : "");
}

void CCutscene::SetDefaultDOFMaterial()
{
    if (!Unloaded("SetDefaultDOFMaterial") && Post() && m_dofSaved)
        m_post->RestoreDOF();
}

void CCutscene::SetFilmGrainMaterial(const char* name)
{
    if (!Unloaded("SetFilmGrainMaterial") && IsMain() && m_post && name && *name)
        m_post->SetFilmGrain(StageWorld(), name, m_data->otherWorld);
}

void CCutscene::SetDefaultFilmGrainMaterial()
{
    if (!Unloaded("SetDefaultFilmGrainMaterial") && IsMain() && m_post)
        m_post->SetFilmGrain(StageWorld(), "", m_data->otherWorld);
}

void CCutscene::SetSSAOMaterial(const char* name)
{
    if (Unloaded("SetSSAOMaterial") || !IsMain() || !m_post)
        return;
    m_data->ssaoMaterial = name ? name : "";
    m_post->ApplySSAO(m_data->ssaoMaterial.c_str());
}

void CCutscene::SetDefaultSSAOMaterial()
{
    if (!Unloaded("SetDefaultSSAOMaterial") && IsMain() && m_post && !m_data->ssaoMaterial.empty())
        m_post->ApplySSAO("");
}

void CCutscene::RestoreSSAOMaterial()
{
    if (m_data && m_post && !m_data->ssaoMaterial.empty())
        m_post->ApplySSAO(m_data->ssaoMaterial.c_str());
}

void CCutscene::SetSmartGammaMaterial(const char* name)
{
    if (!Unloaded("SetSmartGammaMaterial") && IsMain() && m_stage)
        m_stage->SetCameraSmartGamma(name ? name : "");
}

void CCutscene::SetSmartGammaLerp(float value)
{
    if (!Unloaded("SetSmartGammaLerp") && IsMain() && m_stage)
        m_stage->SetCameraSmartGammaLerp(value);
}

qlr::BaseWorld* CCutscene::StageWorld() const
{
    return m_stage ? m_stage->GetStageWorld() : nullptr;
}

void CCutscene::SetCameraNearPlane(float value)
{
    if (!Unloaded("SetCameraNearPlane") && IsMain())
        m_data->nearPlane = value;
}

void CCutscene::SetCameraFarPlane(float value)
{
    if (!Unloaded("SetCameraFarPlane") && IsMain())
        m_data->farPlane = value;
}
