// Knows every service and hands each new sub-service to the services of its type.
#pragma once

#include "Foundation/Services/Service.h"
#include "Foundation/T_Singleton.h"

class ServiceRegistry : public T_Singleton<ServiceRegistry> {
public:
  void Register(Service& service);
  void Register(SubService& subService);
  void Unregister(SubService& subService);

private:
  T_SimpleList<Service> services_{false};
};
