// A fixture that loads a fresh command module for each test, with one scripted recorder at
// adapter 0, target 4 selected, and calls its entries by name.
#pragma once

#include <memory>
#include <string>

#include "drive_test_support.h"
#include "dwhost/loader.h"
#include "kx710032.h"

namespace drive_test {

class ModuleFixture : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    recorder = Place(0, 4);
    std::string error;
    module_ = dwhost::Module::Load("KX710032", &error);
    ASSERT_TRUE(module_) << error;
    if (selectDrive_) {
      ASSERT_EQ(Entry<decltype(&::cdrSelDrive)>("cdrSelDrive")(0, 4, 0), 0u);
    }
    Reset();
  }
  void TearDown() override {
    module_.reset();
    BusFixture::TearDown();
  }

  // Forgets what was sent so far.
  void Reset() {
    ClearTrace();
    recorder->Clear();
  }

  template <class Function>
  Function Entry(const char* name) {
    void* address = module_->Symbol(name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
  }

  std::shared_ptr<ScriptedRecorder> recorder;
  bool selectDrive_ = true;
  std::unique_ptr<dwhost::Module> module_;
};

// Calls a module entry with the signature of its declaration in kx710032.h.
#define KX(name) (this->template Entry<decltype(&::name)>(#name))

}  // namespace drive_test
