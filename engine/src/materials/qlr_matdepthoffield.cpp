#include "materials/qlr_matdepthoffield.h"

#include <cstring>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"

namespace qlr {

uint MatDepthOfField::MV_FOCAL_DISTANCE, MatDepthOfField::MV_FOCAL_LENGTH, MatDepthOfField::MV_BLUR_FACTOR,
    MatDepthOfField::MV_SIMPLE_DOF, MatDepthOfField::MV_SIMPLE_SIZE, MatDepthOfField::MV_SIMPLE_GAUSS,
    MatDepthOfField::MV_FOCAL_LENGTH_NEAR;

MatDepthOfField::MatDepthOfField(MaterialSystem* system) : MatPostprocess(system)
{
    InitInternal();
    MV_FOCAL_DISTANCE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "focal_distance", "0.2", "slider", "0 1 0.0025",
                       "Focal distance from camera to far plane in linear depth buffer (1 = 200m)"));
    MV_FOCAL_LENGTH =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "hyper_focal", "5.0", "slider", "0.1 100 0.025", "Length of blur change "));
    MV_BLUR_FACTOR = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "blur_factor", "3.0", "slider", "0 10 0.025", "Blur factor (~pixels) in maximum"));
    MV_SIMPLE_DOF =
        AddVarDef(MaterialVarDef(DVT_BOOL, "simpledof", "false", "checkbox", nullptr,
                                 "If to use simple DOF -> distance from focal is the weight of result blur"));
    MV_SIMPLE_SIZE =
        AddVarDef(MaterialVarDef(DVT_INT, "simpledof_size", "1", "slider", "1 4 1", "Size of blured image"));
    MV_SIMPLE_GAUSS = AddVarDef(MaterialVarDef(DVT_INT, "simpledof_gauss", "1", "slider", "0 4 1",
                                               "Number of gauss filters applied to image"));
    MV_FOCAL_LENGTH_NEAR = AddVarDef(MaterialVarDef(DVT_FLOAT, "hyper_focal_near", "5.0", "slider", "0.1 100 0.025",
                                                    "Length of blur change towards camera"));
    InitPostprocessShaders(PP_ALL);
    static const char* const flags[] = {"LOW", "CLAMPUV", "SIMPLE", nullptr};
    if (system) {
        m_Shader.Reset(system->GetSuperShader(CStr("ps_depthoffield"), PROFILE_PS_3_0, flags, nullptr));
        if (m_Shader)
            m_Shader->PreloadAll();
    }
}

MatDepthOfField::MatDepthOfField(const MatDepthOfField& other) = default;
MatDepthOfField& MatDepthOfField::operator=(const MatDepthOfField& other) = default;
MatDepthOfField::~MatDepthOfField() = default;

bool MatDepthOfField::HasType(CStr type) const
{
    return IsTypeOf(type, "DepthOfFieldEffect");
}

} // namespace qlr
