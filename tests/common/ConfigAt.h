#pragma once
// A configuration of the program as if its executable lay at a given path, so
// that a test decides where every file the configuration touches lives.

#include <string>
#include <utility>

#include "persist/clsConfig.h"

namespace qv::testing {

class TConfigAt : public TQVConfig {
 public:
  explicit TConfigAt(std::string exePath) : FExePath(std::move(exePath)) {}

 protected:
  std::string ApplicationExecutablePath() const override { return FExePath; }

 private:
  std::string FExePath;
};

}  // namespace qv::testing
