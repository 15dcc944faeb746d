#pragma once
// Just enough XML for the configuration files of Openbox and Xfce: elements,
// attributes, character data, comments, CDATA and the predefined and numeric
// entities, with the line each element starts on. No DTDs, no namespaces (a
// prefix stays part of the name), no external anything.

#include "platform/Exception.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::owners {

struct TXmlElement {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<TXmlElement> Children;
  // The character data directly inside, pieces joined.
  std::string Text;
  int Line = 0;

  // The attribute's value, or nullptr.
  const std::string* Attribute(std::string_view name) const;
  // The first child of that name, or nullptr.
  const TXmlElement* Child(std::string_view name) const;
};

// The text is not well-formed; the message names the line.
class EXmlError : public Exception {
 public:
  using Exception::Exception;
};

// The document's root element. Raises EXmlError.
TXmlElement ParseXml(std::string_view text);

}  // namespace qv::owners
