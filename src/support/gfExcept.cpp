#include "support/gfExcept.h"

#include "support/gfMessages.h"

namespace qv {

void RaiseRTTIError(const std::string& msg) { throw ERTTIError(msg); }

std::string OperationFailedMessage(const std::string& operation, const std::string& reason) {
  return Format(SOperationReason, Localize(operation), Localize(reason));
}

std::string QuoteString(const std::string& s, char quoteChar) {
  std::string result;
  result.reserve(s.size() + 2);
  result += quoteChar;
  result += s;
  result += quoteChar;
  return result;
}

}  // namespace qv
