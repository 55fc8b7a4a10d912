/*
 * Keeps a chosen index in step with a sample pool whose entries can be removed, and looks names up
 * in that pool.
 */
#include "Model/Instruments/SampleVariable.h"

#include "Model/Samples/SamplePool.h"

#include <cstring>

SampleVariable::SampleVariable(const char* name, uint32_t id)
    : WatchedVariable(name, id, SamplePool::GetInstance()->GetNameList(),
                      SamplePool::GetInstance()->GetNameListSize(), -1) {
  SamplePool::GetInstance()->AddObserver(*this);
}

// The pool outlives this variable, so it must not keep a pointer to it.
SampleVariable::~SampleVariable() { SamplePool::GetInstance()->RemoveObserver(*this); }

void SampleVariable::TakeList() {
  SamplePool* pool = SamplePool::GetInstance();
  SetList(pool->GetNameList(), pool->GetNameListSize());
}

void SampleVariable::Update(Observable&, void* data) {
  // Done for every pool event, before the index is adjusted.
  TakeList();
  const SamplePoolEvent* event = static_cast<const SamplePoolEvent*>(data);
  if (event == nullptr || event->type != SPET_DELETE) {
    return;
  }
  int value = GetInt();
  // With 5 chosen, removing entry 2 makes it 4.
  if (event->index < value) {
    // Same sample, one place lower: nothing to rebind.
    SetInt(value - 1, false);
  } else if (event->index == value) {
    SetInt(value, true);
  }
}

void SampleVariable::SetSampleName(const char* text) {
  const char* const* list = GetListPointer();
  // An exact match has to be tried first: with "kick2" before "kick" in the list, the prefix rule
  // alone would answer "kick" with "kick2".
  for (int i = 0; text != nullptr && list != nullptr && i < GetListSize(); i++) {
    if (list[i] != nullptr && std::strcmp(list[i], text) == 0) {
      SetInt(i, true);
      return;
    }
  }
  SetString(text, true);
}
