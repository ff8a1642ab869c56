#include "ZeveDed/Cutscene/CutsceneDirector.h"

#include <algorithm>

#include "ZeveDed/Cutscene/CutsceneEffects.h"
#include "ZeveDed/Cutscene/CutscenePoint.h"
#include "ZeveDed/Shell/CutsceneView.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Shell/VideoPlayer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_entitysource.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace {

CutsceneDirector* g_director = nullptr;

const char* NameOf(game::CutscenePoint* point)
{
    const char* name = point ? point->GetName() : nullptr;
    return name ? name : "";
}

} // namespace

void CutsceneRecord::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(qlr::CStr(name.c_str()));
    out.WriteFloat(currentTime);
    out.WriteFloat(dialogTime);
    out.WriteBool(otherWorld);
    out.WriteBool(ingame);
    out.WriteBool(main);
    out.WriteBool(option);
    out.WriteBool(deleteWhenFinished);
    out.WriteInt32(loopMode);
    out.WriteString(qlr::CStr(commandLine.c_str()));
    out.WriteInt32(uniqueId);
    out.WriteString(qlr::CStr(file.c_str()));
}

bool CutsceneRecord::Read(qlr::SerializeInputAdapter& in)
{
    const char* text = in.ReadString();
    name = text ? text : "";
    currentTime = in.ReadFloat();
    dialogTime = in.ReadFloat();
    otherWorld = in.ReadBool();
    ingame = in.ReadBool();
    main = in.ReadBool();
    option = in.ReadBool();
    deleteWhenFinished = in.ReadBool();
    loopMode = in.ReadInt32();
    text = in.ReadString();
    commandLine = text ? text : "";
    uniqueId = in.ReadInt32();
    text = in.ReadString();
    file = text ? text : "";
    return !in.HasReadError();
}

CutsceneDirector::CutsceneDirector()
{
    const GameParts& parts = GetGameParts();
    m_view.reset(parts.createCutsceneView ? parts.createCutsceneView() : nullptr);
    m_dialogs.reset(parts.createDialogPlayer ? parts.createDialogPlayer() : nullptr);
    // Made once and kept to the end of the process: the materials it may
    // still hold then go with the material system.
    static CutsceneEffects* const effects = new CutsceneEffects();
    m_post = effects;
    g_director = this;
}

CutsceneDirector::~CutsceneDirector()
{
    RemoveLetterbox();
    if (g_director == this)
        g_director = nullptr;
}

CutsceneDirector* CutsceneDirector::Get()
{
    return g_director;
}

VideoPlayer* CutsceneDirector::CreateVideoPlayer() const
{
    const GameParts& parts = GetGameParts();
    return parts.createVideoPlayer ? parts.createVideoPlayer() : nullptr;
}

int CutsceneDirector::NextUniqueId()
{
    return m_host ? m_host->NextCutsceneId() : ++m_nextId;
}

bool CutsceneDirector::IsDestroyingWorld() const
{
    return m_host && m_host->IsDestroyingCutsceneWorld();
}

void CutsceneDirector::SetFade(float fade)
{
    m_fade = fade;
    if (UIManager* ui = GetUIManager())
        ui->SetFade(fade);
}

void CutsceneDirector::GetScreenSize(int& width, int& height) const
{
    const qlr::WidgetManager* widgets = qlr::g_pWidgetManager;
    const bool sized = widgets && widgets->GetWidth() > 0 && widgets->GetHeight() > 0;
    width = sized ? widgets->GetWidth() : m_width;
    height = sized ? widgets->GetHeight() : m_height;
}

qlr::Widget* CutsceneDirector::GetLetterboxBar(int index) const
{
    const auto* widgets = dynamic_cast<const qlr::IWidgetManager*>(qlr::g_pWidgetManager);
    return index == 0 || index == 1 ? m_bars[index].Get(widgets) : nullptr;
}

void CutsceneDirector::ShowLetterbox(int width, int height, int bar)
{
    auto* widgets = dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
    if (!widgets)
        return;
    constexpr unsigned kVisible = 1;
    constexpr unsigned kBlack = 0xff000000u;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(bar);
    const qlr::Rect2D rects[2] = {{0.0f, 0.0f, w, h}, {0.0f, static_cast<float>(height - bar), w, h}};
    for (int i = 0; i < 2; ++i) {
        qlr::Widget* widget = GetLetterboxBar(i);
        if (!widget)
            m_bars[i] = widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, nullptr, rects[i], kVisible, kBlack, 0);
        else
            widget->SetPos(rects[i], true);
    }
}

void CutsceneDirector::RemoveLetterbox()
{
    for (int i = 0; i < 2; ++i) {
        if (qlr::Widget* bar = GetLetterboxBar(i))
            bar->DestroyWithChildren();
        m_bars[i].Reset();
    }
}

void CutsceneDirector::ApplyCamera(qlr::BaseWorld* world, int camera, float fov, float nearPlane, float farPlane,
                                   const qlr::Matrix43& matrix)
{
    if (!world || camera < 0)
        return;
    const auto index = static_cast<qlr::uint>(camera);
    world->SetCameraVerticalFOV(index, fov);
    world->SetCameraNearPlane(index, nearPlane);
    world->SetCameraFarPlane(index, farPlane);
    world->SetCamera(index, matrix);
}

bool CutsceneDirector::IsListed(const game::CutscenePoint* point) const
{
    return std::find(m_playing.begin(), m_playing.end(), point) != m_playing.end();
}

// ---- the rules

int CutsceneDirector::StartCutscene(game::CutscenePoint* point, bool main, bool ingame, int loopMode,
                                    float startOverride, float minimumStart, bool option, bool deleteWhenFinished,
                                    bool raiseStart, const char* commandLine)
{
    if (!point || IsDestroyingWorld())
        return 0;
    if (main) {
        if (m_current) {
            game::CutscenePoint* playing = m_current;
            qlr::LogSeamF(3, "Cutscene %s (%s) was skipped because cutscene %s (%s) is starting", NameOf(playing),
                          playing->GetCutsceneFile().c_str(), NameOf(point), point->GetCutsceneFile().c_str());
            StopCutscenePoint(playing);
        }
        m_current = point;
        m_deleteWhenFinished = deleteWhenFinished;
        if (m_view)
            m_view->Attach(point, ingame);
        if (!ingame && m_host) {
            m_selectedName = m_host->GetSelectedObjectName();
            if (!m_selectedName.empty())
                m_host->ClearSelectedObject();
        }
    } else {
        if (IsListed(point) && point->GetCutscene().IsPlaying()) {
            StopCutscenePoint(point);
            qlr::LogSeamF(3, "Trying to start the same cutscene twice (%s). Cutscene is now restarted",
                          NameOf(point));
        }
        if (!IsListed(point))
            m_playing.push_back(point);
    }
    qlr::BaseWorld* action = m_host ? m_host->GetCutsceneActionWorld() : nullptr;
    const bool otherWorld = point->GetWorld() != action;
    point->SetLetterbox(!ingame);
    const int r = point->PlayCutscene(main, ingame, otherWorld, loopMode, startOverride, minimumStart, option,
                                      raiseStart, commandLine);
    if (r > 0 && point->GetCutscene().IsLoaded())
        point->GetCutscene().Begin();
    if (main && m_view)
        m_view->Show(r > 0);
    if (r > 0 && point->HasVideo())
        if (GameApplication* application = GetGameApplication())
            application->OnActivate(false);
    if (m_host)
        m_host->SwitchCutsceneRendering();
    return r;
}

void CutsceneDirector::StopCutscenePoint(game::CutscenePoint* point)
{
    if (!point)
        return;
    point->StopPlayback();
    const bool main = point == m_current;
    const bool ingame = point->GetCutscene().IsIngame();
    const bool deleteIt = main && m_deleteWhenFinished;
    if (main) {
        m_current = nullptr;
        if (m_view)
            m_view->Attach(nullptr, false);
        qlr::BaseWorld* action = m_host ? m_host->GetCutsceneActionWorld() : nullptr;
        if (action && point->GetWorld() == action)
            action->SetListenerCamera(0);
        UIManager* ui = GetUIManager();
        if (point->HasVideo() && !(ui && ui->IsMainMenuOpen()))
            if (GameApplication* application = GetGameApplication())
                application->OnActivate(true);
        if (!ingame && m_host) {
            if (!m_selectedName.empty())
                m_host->SelectObjectByName(m_selectedName.c_str());
            m_selectedName.clear();
            m_host->ViewCurrentUnit();
            m_host->FadeInAfterCutscene(200.0f);
        }
        m_deleteWhenFinished = false;
    } else {
        m_playing.erase(std::remove(m_playing.begin(), m_playing.end(), point), m_playing.end());
    }
    const bool finished = point->GetCutscene().IsFinished();
    point->RaiseStopEvents(finished);
    const bool keep = (point->GetPointFlags() & game::CutscenePoint::KEEP_LOADED) != 0;
    qlr::BaseWorld* action = m_host ? m_host->GetCutsceneActionWorld() : nullptr;
    const bool tearing = IsDestroyingWorld() && action && point->GetWorld() == action;
    if ((!keep || tearing) && !point->GetCutscene().IsPlaying())
        point->UnloadCutscene();
    if (deleteIt)
        point->Delete();
    if (m_host)
        m_host->SwitchCutsceneRendering();
}

void CutsceneDirector::StopCurrentCutscene()
{
    if (m_current)
        StopCutscenePoint(m_current);
    if (m_host)
        m_host->SwitchCutsceneRendering();
}

void CutsceneDirector::LoadDeferred(game::CutscenePoint* point)
{
    CCutscene& cutscene = point->GetCutscene();
    if (!cutscene.IsPlaying() || cutscene.IsLoaded())
        return;
    if (point->LoadCutscene()) {
        cutscene.Begin();
        return;
    }
    // A point whose file fails stops too, so that it does not try again
    // each frame.
    if (point != m_current && point != m_menuPoint)
        StopCutscenePoint(point);
    else if (point == m_menuPoint)
        point->StopPlayback();
    StopCurrentCutscene();
}

void CutsceneDirector::UpdateCutscenes()
{
    if (m_current)
        LoadDeferred(m_current);
    for (game::CutscenePoint* point : std::vector<game::CutscenePoint*>(m_playing))
        if (IsListed(point))
            LoadDeferred(point);
    if (m_menuPoint)
        LoadDeferred(m_menuPoint);
}

void CutsceneDirector::Update(float seconds)
{
    UpdateCutscenes();
    if (m_view)
        m_view->Update(seconds);
    if (m_dialogs)
        m_dialogs->Update(seconds);
    std::vector<game::CutscenePoint*> points;
    if (m_menuPoint)
        points.push_back(m_menuPoint);
    if (m_current)
        points.push_back(m_current);
    points.insert(points.end(), m_playing.begin(), m_playing.end());
    for (game::CutscenePoint* point : points) {
        // An earlier point's stop may have stopped or deleted this one.
        if (point != m_menuPoint && point != m_current && !IsListed(point))
            continue;
        const bool playing = point->GetCutscene().IsPlaying() || point->GetVideoState() != 0;
        if (!playing)
            continue;
        point->Step(seconds);
        if (!point->GetCutscene().IsPlaying() && point->GetVideoState() == 0 && point != m_menuPoint)
            StopCutscenePoint(point);
    }
}

int CutsceneDirector::PlayCarrierCutscene(const char* name, const char* file, bool ingame, const char* commandLine)
{
    qlr::BaseWorld* bridge = m_host ? m_host->GetCutsceneBridgeWorld() : nullptr;
    qlr::Entity* entity = bridge && name && *name ? bridge->FindNamedEntity(qlr::CStr(name)) : nullptr;
    auto* point = dynamic_cast<game::CutscenePoint*>(entity);
    if (!point)
        return 0;
    if (m_current) {
        qlr::LogSeamF(3, "Cutscene %s (%s) was skipped because cutscene %s (%s) is starting", NameOf(m_current),
                      m_current->GetCutsceneFile().c_str(), NameOf(point),
                      file && *file ? file : point->GetCutsceneFile().c_str());
        StopCutscenePoint(m_current);
    }
    if (file && *file)
        point->SetCutsceneFile(file);
    return StartCutscene(point, true, ingame, 0, 0.0f, 0.0f, true, false, true, commandLine);
}

int CutsceneDirector::PlayCutsceneOnPos(const char* file, const qlr::Vector3& position, int loopMode, bool option,
                                        bool ingame, const qlr::Vector3& angles)
{
    const char* name = file ? file : "";
    if (m_current) {
        qlr::LogSeamF(3, "Cutscene %s (%s) was skipped because cutscene %s (%s) is starting", NameOf(m_current),
                      m_current->GetCutsceneFile().c_str(), "CutsceneOnPosition", name);
        StopCutscenePoint(m_current);
    }
    loopMode = std::clamp(loopMode, 0, 2);
    qlr::BaseWorld* world = m_host ? m_host->GetCutsceneActionWorld() : nullptr;
    const qlr::EntityDef* def =
        qlr::g_pEntityManager ? qlr::g_pEntityManager->GetEntityDef(qlr::CStr("CutscenePoint")) : nullptr;
    if (!world || !def)
        return 0;
    world->SetCurrent();
    qlr::RWEntitySource source(def, qlr::CStr("CutsceneOnPosition"));
    const char* const pairs[] = {"cutscene", name};
    source.SetKeys(1, pairs);
    auto* point = dynamic_cast<game::CutscenePoint*>(
        qlr::g_pEntityManager->CreateEntity(world, &source, qlr::CStr("CutscenePoint")));
    if (!point)
        return 0;
    point->SetOrigin(position);
    point->SetAngles(angles);
    point->Update();
    return StartCutscene(point, true, ingame, loopMode, 0.0f, 0.0f, option, true, true, "");
}

bool CutsceneDirector::Restore(const CutsceneRecord& record)
{
    qlr::BaseWorld* world = m_host ? (record.otherWorld ? m_host->GetCutsceneBridgeWorld()
                                                        : m_host->GetCutsceneActionWorld())
                                   : nullptr;
    qlr::Entity* entity = world && !record.name.empty() ? world->FindNamedEntity(qlr::CStr(record.name.c_str()))
                                                        : nullptr;
    auto* point = dynamic_cast<game::CutscenePoint*>(entity);
    if (!point)
        return false;
    if (record.otherWorld)
        point->SetCutsceneFile(record.file.c_str());
    const int loop = std::clamp(record.loopMode, 0, 2);
    const int r = StartCutscene(point, record.main, record.ingame, loop, record.dialogTime, record.currentTime,
                                record.option, record.deleteWhenFinished, record.otherWorld,
                                record.commandLine.c_str());
    if (r <= 0)
        return false;
    point->GetCutscene().EnsureData().uniqueId = record.uniqueId;
    return true;
}

void CutsceneDirector::Drop(game::CutscenePoint* point)
{
    if (point == m_current)
        m_current = nullptr;
    m_playing.erase(std::remove(m_playing.begin(), m_playing.end(), point), m_playing.end());
    if (point == m_menuPoint)
        m_menuPoint = nullptr;
}

void CutsceneDirector::Forget(game::CutscenePoint* point)
{
    if (!point)
        return;
    if (point == m_current || IsListed(point)) {
        // Stopped first; deleting it again is not asked of a point that
        // goes away already.
        if (point == m_current)
            m_deleteWhenFinished = false;
        StopCutscenePoint(point);
    }
    if (point == m_menuPoint)
        m_menuPoint = nullptr;
}

// ---- the session's face

bool CutsceneDirector::StartLooped(qlr::Entity* entity)
{
    auto* point = dynamic_cast<game::CutscenePoint*>(entity);
    if (!point)
        return false;
    point->StopPlayback();
    point->UnloadCutscene();
    const int r = point->PlayCutscene(false, true, false, 1, 0.0f, 0.0f, false, false, "");
    if (r <= 0)
        return false;
    m_menuPoint = point;
    if (point->GetCutscene().IsLoaded())
        point->GetCutscene().Begin();
    return true;
}

void CutsceneDirector::Stop(qlr::Entity* entity)
{
    auto* point = dynamic_cast<game::CutscenePoint*>(entity);
    if (!point)
        return;
    if (point == m_menuPoint) {
        m_menuPoint = nullptr;
        point->StopPlayback();
        point->UnloadCutscene();
        return;
    }
    StopCutscenePoint(point);
}

void CutsceneDirector::StopAll()
{
    if (m_current)
        StopCutscenePoint(m_current);
    for (game::CutscenePoint* point : std::vector<game::CutscenePoint*>(m_playing))
        if (IsListed(point))
            StopCutscenePoint(point);
    m_playing.clear();
}

void CutsceneDirector::InitPoints(qlr::BaseWorld* world)
{
    if (!world)
        return;
    std::vector<game::CutscenePoint*> points;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr))
        if (auto* point = dynamic_cast<game::CutscenePoint*>(entity))
            points.push_back(point);
    for (game::CutscenePoint* point : points)
        if ((point->GetPointFlags() & game::CutscenePoint::LOAD_AT_START) && !point->GetCutscene().IsLoaded())
            point->LoadCutscene();
}

bool CutsceneDirector::IsRunning() const
{
    return m_current && m_current->GetCutscene().IsPlaying();
}

int CutsceneDirector::GetCurrentPlayId() const
{
    return m_current ? m_current->GetCutscene().GetUniqueId() : 0;
}

qlr::BaseWorld* CutsceneDirector::GetCurrentWorld() const
{
    return m_current ? m_current->GetWorld() : nullptr;
}

bool CutsceneDirector::IsCurrentFinished() const
{
    return !m_current || m_current->GetCutscene().IsFinished();
}

bool CutsceneDirector::IsPlayingId(int id) const
{
    for (game::CutscenePoint* point : m_playing)
        if (point->GetCutscene().GetUniqueId() == id)
            return true;
    return false;
}

bool CutsceneDirector::StopById(int id)
{
    game::CutscenePoint* found = nullptr;
    if (m_current && m_current->GetCutscene().GetUniqueId() == id)
        found = m_current;
    for (game::CutscenePoint* point : m_playing)
        if (!found && point->GetCutscene().GetUniqueId() == id)
            found = point;
    if (!found)
        return false;
    StopCutscenePoint(found);
    return true;
}

void CutsceneDirector::PauseAll(bool paused)
{
    std::vector<game::CutscenePoint*> points;
    if (m_current)
        points.push_back(m_current);
    points.insert(points.end(), m_playing.begin(), m_playing.end());
    for (game::CutscenePoint* point : points)
        paused ? point->PauseSounds() : point->ResumeSounds();
}

void CutsceneDirector::PauseVideo(bool paused)
{
    if (m_current)
        paused ? m_current->PauseVideo() : m_current->ResumeVideo();
}

void CutsceneDirector::WriteRecords(qlr::SerializeOutputAdapter& out)
{
    std::vector<game::CutscenePoint*> points;
    if (m_current && m_current->GetCutscene().IsPlaying())
        points.push_back(m_current);
    for (game::CutscenePoint* point : m_playing)
        if (point->GetCutscene().IsPlaying())
            points.push_back(point);
    out.WriteUInt32(static_cast<qlr::uint>(points.size()));
    qlr::BaseWorld* action = m_host ? m_host->GetCutsceneActionWorld() : nullptr;
    for (game::CutscenePoint* point : points) {
        CCutscene& cutscene = point->GetCutscene();
        CutsceneRecord record;
        record.name = NameOf(point);
        record.currentTime = cutscene.GetData() ? cutscene.GetData()->currentTime : 0.0f;
        record.dialogTime = cutscene.GetDialogTime();
        record.otherWorld = point->GetWorld() != action;
        record.ingame = cutscene.IsIngame();
        record.main = point == m_current;
        record.option = (cutscene.GetFlags() & CCutscene::OPTION) != 0;
        record.deleteWhenFinished = point == m_current && m_deleteWhenFinished;
        record.loopMode = cutscene.GetData() ? cutscene.GetData()->loopMode : 0;
        record.commandLine = cutscene.GetData() ? cutscene.GetData()->commandLine : "";
        record.uniqueId = cutscene.GetUniqueId();
        record.file = point->GetCutsceneFile();
        record.Write(out);
    }
}

bool CutsceneDirector::ReadRecords(qlr::SerializeInputAdapter& in)
{
    if (!ReadPendingRecords(in))
        return false;
    RestorePendingRecords();
    return true;
}

bool CutsceneDirector::ReadPendingRecords(qlr::SerializeInputAdapter& in)
{
    m_pending.clear();
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError() || count > 1024)
        return false;
    std::vector<CutsceneRecord> records(count);
    for (CutsceneRecord& record : records)
        if (!record.Read(in))
            return false;
    m_pending = std::move(records);
    return true;
}

void CutsceneDirector::RestorePendingRecords()
{
    std::vector<CutsceneRecord> records = std::move(m_pending);
    m_pending.clear();
    for (const CutsceneRecord& record : records)
        Restore(record);
}

void CutsceneDirector::ReapplySSAO()
{
    if (m_current)
        m_current->GetCutscene().RestoreSSAOMaterial();
}
