/*
 * Matches sub-services to services by type code. A sub-service's constructor and destructor go
 * through the registry singleton, which walks its services and passes the object to each one of
 * equal type. A service must exist before its sub-services, because registering it does not look
 * back at earlier ones.
 */
#include "Foundation/Services/Service.h"
#include "Foundation/Services/ServiceRegistry.h"

SubService::SubService(uint32_t type) : type_(type) {
  ServiceRegistry::GetInstance()->Register(*this);
}

SubService::~SubService() { ServiceRegistry::GetInstance()->Unregister(*this); }

// The list is built non-owning, so emptying it leaves the sub-services alive.
Service::Service(uint32_t type) : T_SimpleList<SubService>(false), type_(type) {
  ServiceRegistry::GetInstance()->Register(*this);
}

void Service::Register(SubService& subService) { Insert(&subService); }

void Service::Unregister(SubService& subService) { Remove(subService); }

void ServiceRegistry::Register(Service& service) { services_.Insert(&service); }

void ServiceRegistry::Register(SubService& subService) {
  for (auto* node = services_.Head(); node != nullptr; node = node->next) {
    if (node->item->GetType() == subService.GetType()) {
      node->item->Register(subService);
    }
  }
}

void ServiceRegistry::Unregister(SubService& subService) {
  for (auto* node = services_.Head(); node != nullptr; node = node->next) {
    if (node->item->GetType() == subService.GetType()) {
      node->item->Unregister(subService);
    }
  }
}
