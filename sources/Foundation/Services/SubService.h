// An object that offers itself, on construction, to every service of its type code, and
// withdraws on destruction. Main thread only.
#pragma once

#include <cstdint>

class SubService {
public:
  explicit SubService(uint32_t type);
  SubService(const SubService&) = delete;
  SubService& operator=(const SubService&) = delete;
  virtual ~SubService();

  uint32_t GetType() const { return type_; }

private:
  uint32_t type_;
};
