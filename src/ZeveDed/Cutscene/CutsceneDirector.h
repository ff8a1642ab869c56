// The rules by which the session plays cutscenes: at most one main
// cutscene (letterbox, fades, post-process) at a time, which a starting
// main cutscene stops, and any number of other cutscenes beside it, each
// held once; the menu world's looped cutscene; the deferred loads; the
// stops with their script events; and the records of the running
// cutscenes in a save. It holds what cutscenes show and play through (the
// cutscene view, the dialog display and the video players, made through
// the game's parts, and the post-process settings).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/CutscenePlayer.h"
#include "widgets/qlr_widgetref.h"

class CutsceneEffects;
class CutsceneView;
class DialogPlayer;
class VideoPlayer;

namespace qlr {
class Matrix43;
class Vector3;
class Widget;
}

namespace game {
class CutscenePoint;
}

// One running cutscene in a save.
struct CutsceneRecord {
    std::string name;
    float currentTime = 0.0f;
    float dialogTime = 0.0f;
    bool otherWorld = false;
    bool ingame = false;
    bool main = false;
    bool option = false;
    bool deleteWhenFinished = false;
    int loopMode = 0;
    std::string commandLine;
    int uniqueId = 0;
    std::string file;

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False when the record cannot be read.
    bool Read(qlr::SerializeInputAdapter& in);
};

class CutsceneDirector : public CutscenePlayer {
public:
    CutsceneDirector();
    ~CutsceneDirector() override;
    CutsceneDirector(const CutsceneDirector&) = delete;
    CutsceneDirector& operator=(const CutsceneDirector&) = delete;

    // The director of the process's session; null without one.
    static CutsceneDirector* Get();

    // ---- the session's face
    bool StartLooped(qlr::Entity* point) override;
    void Stop(qlr::Entity* point) override;
    void StopAll() override;
    void InitPoints(qlr::BaseWorld* world) override;
    bool IsRunning() const override;
    bool HasCurrent() const override { return m_current != nullptr; }
    void ReapplySSAO() override;
    int GetCurrentPlayId() const override;
    qlr::BaseWorld* GetCurrentWorld() const override;
    bool IsCurrentFinished() const override;
    bool IsPlayingId(int id) const override;
    void SetHost(CutsceneHost* host) override { m_host = host; }
    void Update(float seconds) override;
    void PauseAll(bool paused) override;
    void PauseVideo(bool paused) override;
    bool StopById(int id) override;
    void WriteRecords(qlr::SerializeOutputAdapter& out) override;
    bool ReadRecords(qlr::SerializeInputAdapter& in) override;
    bool ReadPendingRecords(qlr::SerializeInputAdapter& in) override;
    void RestorePendingRecords() override;

    // ---- the rules
    int StartCutscene(game::CutscenePoint* point, bool main, bool ingame, int loopMode, float startOverride,
                      float minimumStart, bool option, bool deleteWhenFinished, bool raiseStart,
                      const char* commandLine);
    void StopCutscenePoint(game::CutscenePoint* point);
    void StopCurrentCutscene();
    // The deferred loads of the cutscenes that play unloaded.
    void UpdateCutscenes();
    // The main cutscene of the bridge world's named point (its file changed
    // when one is given); 0 when the name is no cutscene point there.
    int PlayCarrierCutscene(const char* name, const char* file, bool ingame, const char* commandLine) override;
    // A main cutscene of the file at a position: a new cutscene point
    // "CutsceneOnPosition" in the action world, deleted when it finishes;
    // the loop mode clamped to [0, 2]. 0 without an action world.
    int PlayCutsceneOnPos(const char* file, const qlr::Vector3& position, int loopMode, bool option, bool ingame,
                          const qlr::Vector3& angles) override;
    // Starts a saved running cutscene again.
    bool Restore(const CutsceneRecord& record);
    // A point that goes away is stopped and forgotten; one that is torn
    // down already is only forgotten (no script event reaches it).
    void Forget(game::CutscenePoint* point);
    void Drop(game::CutscenePoint* point);

    game::CutscenePoint* GetCurrent() const { return m_current; }
    const std::vector<game::CutscenePoint*>& GetPlaying() const { return m_playing; }
    bool IsListed(const game::CutscenePoint* point) const;

    // ---- what the points use
    CutsceneEffects* GetPostProcess() const { return m_post; }
    CutsceneHost* GetHost() const { return m_host; }
    DialogPlayer* GetDialogPlayer() const { return m_dialogs.get(); }
    CutsceneView* GetView() const { return m_view.get(); }
    VideoPlayer* CreateVideoPlayer() const;
    int NextUniqueId();
    bool IsDestroyingWorld() const;
    void ApplyCamera(qlr::BaseWorld* world, int camera, float fov, float nearPlane, float farPlane,
                     const qlr::Matrix43& matrix);
    float GetFade() const { return m_fade; }
    void SetFade(float fade);
    // The widget manager's screen; 1280 x 1024 (or the size set) without
    // one.
    void GetScreenSize(int& width, int& height) const;
    // The letterbox: two black image widgets, made once, placed over the
    // top and the bottom of the screen; destroyed when it is taken away.
    void ShowLetterbox(int width, int height, int bar);
    void RemoveLetterbox();
    qlr::Widget* GetLetterboxBar(int index) const;
    void SetScreenSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }

private:
    void LoadDeferred(game::CutscenePoint* point);

    CutsceneHost* m_host = nullptr;
    game::CutscenePoint* m_current = nullptr;
    // The other playing points, each once, in the order they started.
    std::vector<game::CutscenePoint*> m_playing;
    game::CutscenePoint* m_menuPoint = nullptr;
    bool m_deleteWhenFinished = false;
    std::string m_selectedName;
    // Records read from a save, started once its worlds are up.
    std::vector<CutsceneRecord> m_pending;
    int m_nextId = 0;
    float m_fade = 0.0f;
    int m_width = 1280;
    int m_height = 1024;
    std::unique_ptr<CutsceneView> m_view;
    std::unique_ptr<DialogPlayer> m_dialogs;
    qlr::WidgetRef m_bars[2];
    // The post-process settings live for the program's run (their
    // depth-of-field material is found once), beyond any one director.
    CutsceneEffects* m_post = nullptr;
};
