#include "persist/gfStacks.h"

#include "support/gfExcept.h"
#include "support/gfMessages.h"

namespace qv {

std::string TStringStack::Peek() const {
  if (IsEmpty()) throw EGFException::CreateLoc(SStackEmpty);
  return FList.Strings(Count() - 1);
}

std::string TStringStack::Pop() {
  std::string Top = Peek();
  FList.Delete(Count() - 1);
  return Top;
}

}  // namespace qv
