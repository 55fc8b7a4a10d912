// The sample pool on a samples folder of the test's own, for the pool's tests and the
// instruments that play from it: the file system and the persistence service installed, the
// singletons emptied, a fresh folder aliased as "samples", and the pool emptied again after
// the test. Main thread.
#pragma once

#include "Model/Samples/SamplePool.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ModelTest {

// Every event the pool notifies, in order.
class PoolEvents : public I_Observer {
public:
  void Update(Observable&, void* data) override {
    events.push_back(*static_cast<SamplePoolEvent*>(data));
  }
  std::vector<SamplePoolEvent> events;
};

class SamplePoolFixture : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
    samples = dir.Sub("samples");
    MakeDir(samples);
    Path::SetAlias("samples", samples.c_str());
  }
  void TearDown() override { pool->Reset(); }

  // The pool's names, in its order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < pool->GetNameListSize(); i++) {
      names.push_back(pool->GetNameList()[i]);
    }
    return names;
  }

  TempDir dir;
  std::string samples;
  SamplePool* pool = SamplePool::GetInstance();
};

} // namespace ModelTest
