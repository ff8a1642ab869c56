// Lookups on single tables that the game's code shares: the tree row of a
// tree model, a camouflage model's component for a side, and a marker
// definition's object for a state.
#pragma once

#include <string>

#include "datalib/generated/TemplateLists.h"

// The Trees row of a tree model: the first row in list order whose
// ModelName is shorter than the model name and equals, without regard to
// case (A to Z only), the model name's last characters of the same length.
// Null when no row does: the tree then has no contact effect.
CTreesTemplate* FindTreeByModelName(const CTreesTemplateList& trees, const std::string& modelName);

// The component a camouflage model shows for a side: 0 the neutral side
// (PlayerNeutral), 1 to 3 the players. Null for any other side, and where
// the reference was left unresolved.
CComponentTemplate* CammoModelComponent(const CCammoModelTemplate& model, int side);

// The object a strategic-map marker shows in a state: 0 EBase,
// 1 EDestroyed, 2 ECarrier. Null for any other state, and where the
// reference was left unresolved.
CExquisiteObjectTemplate* ExquisiteObjectForState(const CExquisiteDefTemplate& definition, int state);
