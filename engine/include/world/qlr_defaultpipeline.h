// The engine's concrete pipeline: its shadow maps, depth and reflection
// textures, settings, and the frame that sorts the sets on "JobManager1"
// and draws them on "JobManager2": the sun shadow, the depth pass, then for
// each used sort group the ambient-depth, ambient, light and environment
// sets, each walked through the material classes with instanced batches.
#pragma once
#include "world/qlr_pipeline.h"

namespace qlr {

class ISuperShader;

class CThreadManager;
class IRenderer;
class PixelShader;
class RenderTarget;
class VertexShader;

// The depth bias of a sun shadow cascade (0 far, 1 near), for objects or
// terrain, at a depth range and shadow map size.
QLR_API float ShadowCascadeBias(uint cascade, bool terrain, float range, uint mapSize);
// The sun direction with yaw and pitch cut toward zero to 0.2 degrees.
QLR_API Vector3 QuantizeSunDirection(const Vector3& direction);

class QLR_API DefaultPipeline : public Pipeline {
    QLR_TYPE_INFO(DefaultPipeline, Pipeline, TYPEID_DEFAULTPIPELINE)
public:
    static constexpr uint MAX_BATCH = 1024;

    DefaultPipeline(Renderer* renderer, const PipelineDescription& description);
    ~DefaultPipeline() override;

    void OnInsert(TiXmlElement* settings) override { OnChangeSettings(settings); }
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnEvent(const Event&) override {}
    void BeginFrame(BaseWorld* world, RenderType type, uint camera, const ViewFrustum& frustum) override;
    void Render() override;
    void UtilVisualizeOverdraw() override;
    void UtilRenderTexture(Texture* texture, const RRect& rect) override;
    void UtilRenderTexture(const Vector4& color, const Matrix44& transform, Texture* texture, const RRect& rect,
                           int face) override;

    RenderTarget* InitReflectionTexture();
    Texture* ComputeShadowRotTexture();
    RenderTarget* GetShadowMapRT() const { return m_pShadowMap; }
    Texture* GetOmniShadowMapRT() const { return m_pOmniShadowTexture; }
    RenderTarget* GetOmniShadowCube() const { return m_pOmniShadowMap; }
    RenderTarget* GetDepthTexture() const { return m_pDepthTexture; }
    RenderTarget* GetReflectionTexture() const { return m_pReflectionTexture; }
    Texture* GetShadowRotTexture() const { return m_pShadowRotTexture; }
    Texture* GetOmniShadowRotTexture() const { return m_pOmniShadowRotTexture; }
    Texture* GetRotMatrixTexture() const { return m_pRotMatrixTexture; }
    uint GetShadowReceivers() const { return m_iShadowReceivers; }
    uint GetCleanFaces() const { return m_iCleanFaces; }

    // The shadow, depth and reflection textures the material classes ask for.
    Texture* PassTexture(MaterialPassTexture which) const override;
    Texture* DepthTexture() const override;
    Texture* ReflectionTarget() const override;

    // The four strip vertices (x, y, u, v) of a texture copy into a pixel
    // rectangle: texel centres land on pixel centres.
    static void MakeCopyQuad(const RRect& rect, uint textureWidth, uint textureHeight, float out[4][4]);

    // Draws one set in a pass (the walk with its batches); the ambient and
    // ambient-depth passes capture the render view and the ambient-depth
    // pass skips materials without pass 5.
    void DrawSet(PassType pass, PipelineSet& set, void* parameter);

protected:
    void RenderAll();
    void RenderDepthPass();
    void RenderShadowPass(uint slot);
    void RenderOneLightPass(uint group, uint slot);
    void RenderTerrainShadow();
    void ClearShadowMapRT();
    void AlwaysBeforeRenderGroup(uint group);
    bool BeforeRenderGroup(uint group);
    void AfterRenderGroup(uint) {}
    void AlwaysAfterRenderGroup(uint group);
    void InternRenderTexture(Texture* texture, const RRect& rect, bool passThrough, int face);
    void ResolveDepthFromZBuffer() {}
    void ResolveD24FS8Depth() {}
    void ConvertD24FS8Depth() {}

private:
    friend class RenderAllJob;
    void CountShadowReceivers();
    void SubmitSort(CThreadManager* jobs, PipelineSet& set);
    void WaitForSort(PipelineSet& set);
    IRenderer* Device() const;

    RenderTarget* m_pDepthTexture = nullptr;
    uint m_iDepthHandle = 0xFFFFFFFFu;
    RenderTarget* m_pReflectionTexture = nullptr;
    uint m_iReflectionHandle = 0xFFFFFFFFu;
    RenderTarget* m_pShadowMap = nullptr;
    RenderTarget* m_pOmniShadowMap = nullptr;
    Texture* m_pOmniShadowTexture = nullptr;
    uint m_iCleanFaces = 0;
    Texture* m_pShadowRotTexture = nullptr;
    Texture* m_pOmniShadowRotTexture = nullptr;
    Texture* m_pRotMatrixTexture = nullptr;
    uint m_iQuadDeclaration = 0;
    uint m_iIndexedDeclaration = 0;
    // The copy-colour super shader: variant 1 copies as it is, variant 0
    // transforms the colour through pixel constants 0 to 4.
    ISuperShader* m_pCopyColor = nullptr;
    PixelShader* m_pCopyCube = nullptr;
    VertexShader* m_pWidgetVS = nullptr;
    PixelShader* m_pColorPS = nullptr;
    VertexShader* m_pScreenSpaceVS = nullptr;
    uint m_iShadowReceivers = 0;
    float m_fFrameValue = 0.0f;
    uint m_OverdrawStates[5] = {};
    CThreadManager* m_pSortJobs = nullptr;
    bool m_bSettingsRead = false;
};

} // namespace qlr
