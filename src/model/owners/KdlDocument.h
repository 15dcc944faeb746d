#pragma once
// Just enough of KDL (version 1, the language of niri's configuration) to
// read nodes: names, arguments and properties with their values as text,
// children in braces, the line each node starts on. Comments (//, nested
// /* */, /- before a node, an entry or children), quoted and raw strings,
// type annotations, ";" and a backslash that carries a node to the next
// line are understood; numbers and keywords stay as written.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::owners {

struct TKdlNode {
  std::string Name;
  std::vector<std::string> Arguments;
  std::vector<std::pair<std::string, std::string>> Properties;
  std::vector<TKdlNode> Children;
  int Line = 0;

  // The property's value, or nullptr.
  const std::string* Property(std::string_view name) const;
};

struct TKdlDocument {
  std::vector<TKdlNode> Nodes;
  // Where the text stops being KDL: the nodes before it are kept.
  std::string Error;
  int ErrorLine = 0;
};

TKdlDocument ParseKdl(std::string_view text);

}  // namespace qv::owners
