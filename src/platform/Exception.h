#pragma once
// The root of every error the program raises itself. It sits in the innermost
// layer so that the system's errors (a probe that cannot run) share it with
// the library's and the model's: one handler catches what is the program's own,
// and anything else is unexpected.

#include <exception>
#include <string>
#include <utility>

namespace qv {

// An error carrying a message text that handlers can read and show.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

}  // namespace qv
