#include "AILib/IdleStance.h"

IdleStance::IdleStance(Object&, int identifier) : m_identifier(identifier) {}
