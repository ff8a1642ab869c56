#include "ZeveDed/Shell/GameConstants.h"

#include "datalib/DataTemplateStore.h"

namespace {

// How a constant's row becomes its value. The unit scale is 0.01; the
// map's scale multiplies by 32.
enum class Transform { None, Int, Map, MapUnit, MapUnitMs };

struct ConstantRead {
    int id;
    Transform transform;
};

// The constants in reading order.
const ConstantRead kReads[] = {
    {10988, Transform::MapUnitMs}, {10989, Transform::MapUnitMs},
    {3246, Transform::None},       {5679, Transform::None},       {5680, Transform::None},
    {5681, Transform::None},       {3247, Transform::None},
    {12710, Transform::Map},       {4163, Transform::Map},        {13922, Transform::Map},
    {14023, Transform::Map},       {14024, Transform::MapUnit},   {14025, Transform::MapUnit},
    {142, Transform::None},        {143, Transform::None},        {4368, Transform::None},
    {4369, Transform::None},       {4370, Transform::None},       {4371, Transform::None},
    {7884, Transform::None},       {7885, Transform::None},       {13111, Transform::None},
    {13112, Transform::None},      {13921, Transform::None},      {117, Transform::None},
    {3861, Transform::None},       {3862, Transform::None},       {4366, Transform::None},
    {4367, Transform::None},       {13815, Transform::None},      {13816, Transform::None},
    {13817, Transform::None},      {13818, Transform::None},      {13819, Transform::None},
    {13820, Transform::None},      {134, Transform::None},        {135, Transform::Int},
    {13213, Transform::None},      {3856, Transform::None},       {3857, Transform::None},
    {3858, Transform::None},       {3859, Transform::None},       {3860, Transform::None},
    {4974, Transform::Int},        {4975, Transform::Int},        {4976, Transform::None},
    {4977, Transform::None},       {4978, Transform::None},       {10990, Transform::None},
    {10992, Transform::None},      {10994, Transform::None},      {12707, Transform::None},
    {12708, Transform::None},      {12709, Transform::None},      {11397, Transform::None},
    {11398, Transform::None},      {11399, Transform::None},      {13814, Transform::None},
    {11400, Transform::None},      {11401, Transform::Int},       {11402, Transform::Int},
    {11405, Transform::None},      {11806, Transform::Int},
};

constexpr float kUnitScale = 0.01f;
constexpr float kMapScale = 32.0f;

float Apply(Transform transform, const CConstantTemplate& row)
{
    switch (transform) {
    case Transform::Int:
        return float(row.IntValue);
    case Transform::Map:
        return row.FloatValue * kMapScale;
    case Transform::MapUnit:
        return row.FloatValue * kMapScale * kUnitScale;
    case Transform::MapUnitMs:
        return row.FloatValue * kMapScale * kUnitScale * 1000.0f;
    case Transform::None:
        break;
    }
    return row.FloatValue;
}

} // namespace

GameConstants::GameConstants()
{
    for (const ConstantRead& read : kReads)
        m_values[read.id] = 0.0f;
    const std::pair<int, float> defaults[] = {
        {10988, 1000.0f}, {10989, 5.0f},   {3247, 1700.0f},  {117, 240.0f},   {3861, 32000.0f},
        {3862, 10.0f},    {4366, 320.0f},  {4367, 3200.0f},  {134, 40.0f},    {135, 4.0f},
        {13213, 100.0f},  {3856, 2500.0f}, {3857, 200.0f},   {3858, 1100.0f}, {3859, 1.5f},
        {3860, 0.67f},    {13111, 0.25f},  {13112, 0.3f},    {13921, 100.0f}, {4368, 1.0f},
        {4369, 1.0f},     {4370, 1.0f},    {4371, 1.0f},     {7884, 1.0f},    {7885, 1.0f}};
    for (const auto& [id, value] : defaults)
        m_values[id] = value;
}

void GameConstants::Load(const DataTemplateStore* store)
{
    const CConstantTemplateList* list = store ? store->GetConstantList() : nullptr;
    if (!list)
        return;
    for (const ConstantRead& read : kReads)
        if (const CConstantTemplate* row = list->Get(read.id))
            m_values[read.id] = Apply(read.transform, *row);
}

float GameConstants::Get(int id, float fallback) const
{
    const auto it = m_values.find(id);
    return it == m_values.end() ? fallback : it->second;
}

GameConstants& GetGameConstants()
{
    static GameConstants constants;
    return constants;
}
