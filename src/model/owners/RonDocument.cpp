#include "model/owners/RonDocument.h"

namespace qv::owners {

namespace {

// Values nest no deeper than this; COSMIC's shortcuts go three deep.
constexpr int DeepestValue = 64;

class ERonError {
 public:
  explicit ERonError(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '+' || c == '.';
}

class TRonReader {
 public:
  explicit TRonReader(std::string_view text) : FText(text) {}

  TRonDocument Read() {
    TRonDocument document;
    try {
      SkipSpace();
      while (LooksAt("#![")) {
        const std::size_t end = FText.find(']', FAt);
        if (end == std::string_view::npos) throw ERonError("an attribute is not closed");
        Advance(end + 1 - FAt);
        SkipSpace();
      }
      document.Value = Value(0);
      SkipSpace();
      if (!AtEnd()) throw ERonError("more text after the value");
    } catch (const ERonError& e) {
      document.Value = TRonValue();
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

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else if (LooksAt("//")) {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (LooksAt("/*")) {
        Advance(2);
        int depth = 1;
        while (depth > 0) {
          if (AtEnd()) throw ERonError("a comment is not closed");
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
      } else {
        return;
      }
    }
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) throw ERonError(std::string("\"") + c + "\" expected");
    Advance();
  }

  // After an item: a comma, or the closing character (left for the caller).
  bool NextItem(char closing) {
    SkipSpace();
    if (Peek() == ',') {
      Advance();
      SkipSpace();
    } else if (Peek() != closing) {
      throw ERonError(std::string("\",\" or \"") + closing + "\" expected");
    }
    return Peek() != closing;
  }

  std::string QuotedString() {
    Advance();
    std::string value;
    while (true) {
      if (AtEnd()) throw ERonError("a string is not closed");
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
        case '0': value += '\0'; break;
        case '\\': value += '\\'; break;
        case '"': value += '"'; break;
        case '\'': value += '\''; break;
        case '\n': break;  // a line carried on
        case 'x':
        case 'u':
          value += "?";
          SkipEscapeDigits(escaped);
          break;
        default: throw ERonError("an unknown escape in a string");
      }
    }
  }

  // The digits of \xNN or \u{N...}: the character itself matters to no binding.
  void SkipEscapeDigits(char kind) {
    if (kind == 'x') {
      Advance(2);
      return;
    }
    if (Peek() != '{') throw ERonError("an unknown escape in a string");
    while (!AtEnd() && Peek() != '}') Advance();
    Advance();
  }

  std::string RawString() {
    Advance();  // r
    std::size_t hashes = 0;
    while (Peek() == '#') {
      ++hashes;
      Advance();
    }
    if (Peek() != '"') throw ERonError("a raw string without its quote");
    Advance();
    const std::string closing = "\"" + std::string(hashes, '#');
    const std::size_t end = FText.find(closing, FAt);
    if (end == std::string_view::npos) throw ERonError("a string is not closed");
    std::string value(FText.substr(FAt, end - FAt));
    Advance(end - FAt + closing.size());
    return value;
  }

  TRonValue Value(int depth) {
    if (depth > DeepestValue) throw ERonError("values nest deeper than the reader takes");
    SkipSpace();
    TRonValue value;
    value.Line = FLine;
    const char c = Peek();
    if (c == '"') {
      value.Kind = TRonValue::TKind::String;
      value.Text = QuotedString();
    } else if (c == 'r' && (Peek(1) == '"' || Peek(1) == '#')) {
      value.Kind = TRonValue::TKind::String;
      value.Text = RawString();
    } else if (c == '\'') {
      // A character: kept as a string of its own.
      Advance();
      value.Kind = TRonValue::TKind::String;
      while (!AtEnd() && Peek() != '\'') {
        if (Peek() == '\\') Advance();
        value.Text += Peek();
        Advance();
      }
      if (AtEnd()) throw ERonError("a character is not closed");
      Advance();
    } else if (c == '{') {
      Map(value, depth);
    } else if (c == '[') {
      List(value, depth);
    } else if (c == '(') {
      Parenthesised(value, depth);
    } else if (IsWordCharacter(c)) {
      const std::size_t start = FAt;
      while (IsWordCharacter(Peek())) Advance();
      value.Text = std::string(FText.substr(start, FAt - start));
      SkipSpace();
      if (Peek() == '(') Parenthesised(value, depth);
    } else {
      throw ERonError(AtEnd() ? "the text ends where a value belongs"
                              : std::string("\"") + c + "\" where a value belongs");
    }
    return value;
  }

  void Map(TRonValue& value, int depth) {
    value.Kind = TRonValue::TKind::Map;
    Advance();
    SkipSpace();
    while (Peek() != '}') {
      TRonValue key = Value(depth + 1);
      Expect(':');
      TRonValue item = Value(depth + 1);
      value.Entries.push_back({std::move(key), std::move(item)});
      if (!NextItem('}')) break;
    }
    Advance();
  }

  void List(TRonValue& value, int depth) {
    value.Kind = TRonValue::TKind::List;
    Advance();
    SkipSpace();
    while (Peek() != ']') {
      value.Items.push_back(Value(depth + 1));
      if (!NextItem(']')) break;
    }
    Advance();
  }

  // "(" fields or items ")": a struct where the first item is "name:".
  void Parenthesised(TRonValue& value, int depth) {
    Advance();
    SkipSpace();
    value.Kind = TRonValue::TKind::Tuple;
    bool first = true;
    while (Peek() != ')') {
      if (first && IsFieldAhead()) value.Kind = TRonValue::TKind::Struct;
      first = false;
      if (value.Kind == TRonValue::TKind::Struct) {
        const std::size_t start = FAt;
        while (IsWordCharacter(Peek())) Advance();
        std::string name(FText.substr(start, FAt - start));
        if (name.empty()) throw ERonError("a field without its name");
        Expect(':');
        value.Fields.push_back({std::move(name), Value(depth + 1)});
      } else {
        value.Items.push_back(Value(depth + 1));
      }
      if (!NextItem(')')) break;
    }
    Advance();
  }

  // A field's name and its colon come next.
  bool IsFieldAhead() const {
    std::size_t at = FAt;
    while (at < FText.size() && IsWordCharacter(FText[at])) ++at;
    if (at == FAt) return false;
    while (at < FText.size() && (FText[at] == ' ' || FText[at] == '\t' || FText[at] == '\r' || FText[at] == '\n')) ++at;
    return at < FText.size() && FText[at] == ':';
  }

  std::string_view FText;
  std::size_t FAt = 0;
  int FLine = 1;
};

}  // namespace

const TRonValue* TRonValue::Field(std::string_view name) const {
  for (const TRonField& field : Fields) {
    if (field.Name == name) return &field.Value;
  }
  return nullptr;
}

TRonDocument ParseRon(std::string_view text) { return TRonReader(text).Read(); }

}  // namespace qv::owners
