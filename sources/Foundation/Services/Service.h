// A service of one type code collecting the sub-services of that type (not owned), in the
// order they were created. Registers itself with the registry on construction.
#pragma once

#include "Foundation/Services/SubService.h"
#include "Foundation/T_SimpleList.h"

class Service : public T_SimpleList<SubService> {
public:
  explicit Service(uint32_t type);
  ~Service() override = default;

  uint32_t GetType() const { return type_; }
  virtual void Register(SubService& subService);
  virtual void Unregister(SubService& subService);

private:
  uint32_t type_;
};
