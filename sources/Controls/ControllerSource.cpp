/*
 * Keeps the controller service's registry in step with the sources' lifetimes; a null class or
 * name becomes empty text.
 */
#include "Controls/ControllerSource.h"

#include "Controls/ControllerService.h"

ControllerSource::ControllerSource(const char* sourceClass, const char* name)
    : class_(sourceClass != nullptr ? sourceClass : ""), name_(name != nullptr ? name : "") {
  ControllerService::GetInstance()->Insert(this);
}

ControllerSource::~ControllerSource() { ControllerService::GetInstance()->Remove(*this); }
