// Points the settings store at a fresh temporary folder for each test (and,
// through StoreFolderEnvironment, for the whole test program), so no test
// reaches the user's real configuration folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace ornivel::test {

// Sets an environment variable (nothing = unset) and puts the old value back
// when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnvironment() { Apply(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

class StoreFolderFixture : public ::testing::Test {
 protected:
  TempDir temp;
  std::string storeFolder = temp.File("store");
  ScopedEnvironment storeEnvironment{"ORNIVEL_REGISTRY_DIR", storeFolder};
};

// Registered once per test program: a store folder for code that runs
// outside any fixture.
class StoreFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    temp_ = std::make_unique<TempDir>();
    environment_ = std::make_unique<ScopedEnvironment>("ORNIVEL_REGISTRY_DIR", temp_->path());
  }
  void TearDown() override {
    environment_.reset();
    temp_.reset();
  }

 private:
  std::unique_ptr<TempDir> temp_;
  std::unique_ptr<ScopedEnvironment> environment_;
};

}  // namespace ornivel::test
