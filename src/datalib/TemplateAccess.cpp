#include "datalib/TemplateAccess.h"

namespace {

// Folds 'A' to 'Z' only, as the engine's case-blind comparisons do.
char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    std::size_t from = text.size() - end.size();
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (Fold(text[from + i]) != Fold(end[i]))
            return false;
    }
    return true;
}

} // namespace

CTreesTemplate* FindTreeByModelName(const CTreesTemplateList& trees, const std::string& modelName)
{
    for (CTreesTemplate* tree : trees.GetRecords()) {
        if (tree->ModelName.size() < modelName.size() && EndsWithIgnoringCase(modelName, tree->ModelName))
            return tree;
    }
    return nullptr;
}

CComponentTemplate* CammoModelComponent(const CCammoModelTemplate& model, int side)
{
    switch (side) {
    case 0:
        return model.PlayerNeutralRef;
    case 1:
        return model.Player1Ref;
    case 2:
        return model.Player2Ref;
    case 3:
        return model.Player3Ref;
    default:
        return nullptr;
    }
}

CExquisiteObjectTemplate* ExquisiteObjectForState(const CExquisiteDefTemplate& definition, int state)
{
    switch (state) {
    case 0:
        return definition.EBaseRef;
    case 1:
        return definition.EDestroyedRef;
    case 2:
        return definition.ECarrierRef;
    default:
        return nullptr;
    }
}
