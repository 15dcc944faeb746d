#include "model/owners/KdlDocument.h"

#include <cstdint>
#include <string>

#include "platform/Utf8.h"

namespace qv::owners {

namespace {

// Children nest no deeper than this; niri's own sections go three deep.
constexpr int DeepestNode = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }

// Characters that end a bare word (an identifier, number or keyword).
bool EndsWord(char c) {
  return IsBlank(c) || c == '\n' || c == '\\' || c == '/' || c == '(' || c == ')' || c == '{' || c == '}' || c == '<' ||
         c == '>' || c == ';' || c == '[' || c == ']' || c == '=' || c == ',' || c == '"';
}

class EKdlError {
 public:
  explicit EKdlError(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

class TKdlReader {
 public:
  explicit TKdlReader(std::string_view text) : FText(text) {}

  TKdlDocument Read() {
    TKdlDocument document;
    try {
      Nodes(document.Nodes, 0);
    } catch (const EKdlError& e) {
      document.Error = e.Text;
      document.ErrorLine = FLine;
    }
    return document;
  }

 private:
  bool AtEnd() const { return FAt >= FText.size(); }
  char Peek(std::size_t ahead = 0) const { return FAt + ahead < FText.size() ? FText[FAt + ahead] : '\0'; }
  bool LooksAt(std::string_view word) const { return FText.substr(FAt, word.size()) == word; }
  void Advance(std::size_t count = 1) {
    for (std::size_t i = 0; i < count && FAt < FText.size(); ++i) {
      if (FText[FAt] == '\n') ++FLine;
      ++FAt;
    }
  }

  void SkipBlockComment() {
    Advance(2);
    int depth = 1;
    while (depth > 0) {
      if (AtEnd()) throw EKdlError("a comment is not closed");
      if (LooksAt("/*")) {
        ++depth;
        Advance(2);
      } else if (LooksAt("*/")) {
        --depth;
        Advance(2);
      } else {
        Advance();
      }
    }
  }

  void SkipLineComment() {
    while (!AtEnd() && Peek() != '\n') Advance();
  }

  // Blanks, comments and carried lines within a node's line.
  void SkipInlineSpace() {
    while (!AtEnd()) {
      if (IsBlank(Peek())) {
        Advance();
      } else if (LooksAt("/*")) {
        SkipBlockComment();
      } else if (Peek() == '\\') {
        // The node goes on on the next line.
        Advance();
        while (!AtEnd() && IsBlank(Peek())) Advance();
        if (LooksAt("//")) SkipLineComment();
        if (Peek() != '\n' && !AtEnd()) throw EKdlError("a backslash is not at the end of a line");
        Advance();
      } else {
        return;
      }
    }
  }

  // Blank lines, comments and ";" between nodes.
  void SkipBetweenNodes() {
    while (!AtEnd()) {
      SkipInlineSpace();
      if (Peek() == '\n' || Peek() == ';') {
        Advance();
      } else if (LooksAt("//")) {
        SkipLineComment();
      } else {
        return;
      }
    }
  }

  std::string QuotedString() {
    Advance();  // the opening quote
    std::string value;
    while (true) {
      if (AtEnd()) throw EKdlError("a string is not closed");
      const char c = Peek();
      Advance();
      if (c == '"') return value;
      if (c != '\\') {
        value += c;
        continue;
      }
      const char escaped = Peek();
      Advance();
      switch (escaped) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case '\\': value += '\\'; break;
        case '/': value += '/'; break;
        case '"': value += '"'; break;
        case 'u': value += UnicodeEscape(); break;
        default: throw EKdlError("an unknown escape in a string");
      }
    }
  }

  // \u{XXXX}, as UTF-8.
  std::string UnicodeEscape() {
    if (Peek() != '{') throw EKdlError("an unknown escape in a string");
    Advance();
    std::uint32_t code = 0;
    int digits = 0;
    while (Peek() != '}') {
      const char c = Peek();
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0 || ++digits > 6) throw EKdlError("an unknown escape in a string");
      code = code * 16 + static_cast<std::uint32_t>(digit);
      Advance();
    }
    Advance();
    if (digits == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw EKdlError("an unknown escape in a string");
    std::string text;
    platform::AppendUtf8(text, code);
    return text;
  }

  // r"..." or r#"..."# with as many # on both sides.
  std::string RawString() {
    Advance();  // r
    std::size_t hashes = 0;
    while (Peek() == '#') {
      ++hashes;
      Advance();
    }
    if (Peek() != '"') throw EKdlError("a raw string without its quote");
    Advance();
    const std::string closing = "\"" + std::string(hashes, '#');
    const std::size_t end = FText.find(closing, FAt);
    if (end == std::string_view::npos) throw EKdlError("a string is not closed");
    std::string value(FText.substr(FAt, end - FAt));
    Advance(end - FAt + closing.size());
    return value;
  }

  bool AtRawString() const { return Peek() == 'r' && (Peek(1) == '"' || Peek(1) == '#'); }

  std::string Word() {
    const std::size_t start = FAt;
    while (!AtEnd() && !EndsWord(Peek())) Advance();
    if (FAt == start) throw EKdlError(std::string("\"") + Peek() + "\" where a name or value belongs");
    return std::string(FText.substr(start, FAt - start));
  }

  // A string or a bare word.
  std::string Value() {
    if (Peek() == '"') return QuotedString();
    if (AtRawString()) return RawString();
    return Word();
  }

  void TypeAnnotation() {
    if (Peek() != '(') return;
    Advance();
    Value();
    if (Peek() != ')') throw EKdlError("a type annotation is not closed");
    Advance();
  }

  void Nodes(std::vector<TKdlNode>& nodes, int depth) {
    if (depth > DeepestNode) throw EKdlError("nodes nest deeper than the reader takes");
    while (true) {
      SkipBetweenNodes();
      if (AtEnd()) {
        if (depth > 0) throw EKdlError("a block is not closed");
        return;
      }
      if (Peek() == '}') {
        if (depth == 0) throw EKdlError("a \"}\" without its block");
        return;
      }
      bool dropped = false;
      if (LooksAt("/-")) {
        Advance(2);
        SkipInlineSpace();
        dropped = true;
      }
      TKdlNode node = Node(depth);
      if (!dropped) nodes.push_back(std::move(node));
    }
  }

  TKdlNode Node(int depth) {
    TKdlNode node;
    node.Line = FLine;
    TypeAnnotation();
    node.Name = Value();
    while (true) {
      SkipInlineSpace();
      if (AtEnd() || Peek() == '\n' || Peek() == ';' || Peek() == '}') return node;
      if (LooksAt("//")) return node;
      bool dropped = false;
      if (LooksAt("/-")) {
        Advance(2);
        SkipInlineSpace();
        dropped = true;
      }
      if (Peek() == '{') {
        Advance();
        std::vector<TKdlNode> children;
        Nodes(children, depth + 1);
        Advance();  // the closing brace
        if (!dropped) node.Children = std::move(children);
        continue;
      }
      TypeAnnotation();
      std::string first = Value();
      if (Peek() == '=') {
        Advance();
        TypeAnnotation();
        std::string value = Value();
        if (!dropped) node.Properties.emplace_back(std::move(first), std::move(value));
      } else if (!dropped) {
        node.Arguments.push_back(std::move(first));
      }
    }
  }

  std::string_view FText;
  std::size_t FAt = 0;
  int FLine = 1;
};

}  // namespace

const std::string* TKdlNode::Property(std::string_view name) const {
  const std::string* found = nullptr;
  // The last of a repeated property counts.
  for (const auto& [key, value] : Properties) {
    if (key == name) found = &value;
  }
  return found;
}

TKdlDocument ParseKdl(std::string_view text) { return TKdlReader(text).Read(); }

}  // namespace qv::owners
