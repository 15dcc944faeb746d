#pragma once
// A stack of strings; the top is the last item of the list.

#include <string>

#include "persist/gfRTTI.h"

namespace qv {

class TStringStack {
 public:
  void Push(const std::string& AStr) { FList.Add(AStr); }
  // Pop and Peek raise EGFException "Stack is empty." on an empty stack.
  std::string Pop();
  std::string Peek() const;
  void Clear() { FList.Clear(); }
  int Count() const { return FList.Count(); }
  bool IsEmpty() const { return Count() == 0; }

 private:
  TStrings FList;
};

}  // namespace qv
