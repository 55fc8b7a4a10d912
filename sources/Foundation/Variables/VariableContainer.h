// Owning list of variables, looked up by identifier or by exact name. Iteration follows
// insertion order, which is also the order in which owners save their variables.
#pragma once

#include "Foundation/T_SimpleList.h"
#include "Foundation/Variables/Variable.h"

class VariableContainer : public T_SimpleList<Variable> {
public:
  VariableContainer() : T_SimpleList<Variable>(true) {}

  Variable* FindVariable(uint32_t id) const;
  Variable* FindVariable(const char* name) const;
};
