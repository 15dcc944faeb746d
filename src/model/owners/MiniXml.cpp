#include "model/owners/MiniXml.h"

#include <cctype>
#include <cstdint>

namespace qv::owners {

namespace {

// Deeper nesting than any configuration file has is taken for damage.
constexpr std::size_t MaxDepth = 200;

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == ':' || c == '-' || c == '.' || u >= 0x80;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class TParser {
 public:
  explicit TParser(std::string_view text) : FText(text) {
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  TXmlElement Document() {
    SkipMisc();
    if (AtEnd() || Peek() != '<') Fail("no root element");
    TXmlElement root = Element();
    SkipMisc();
    if (!AtEnd()) Fail("text after the root element");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EXmlError("line " + std::to_string(FLine) + ": " + what);
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek() const { return FText[FPos]; }
  bool LookingAt(std::string_view s) const { return FText.substr(FPos, s.size()) == s; }

  void Advance(std::size_t n = 1) {
    for (std::size_t i = 0; i < n && FPos < FText.size(); ++i) {
      if (FText[FPos] == '\n') ++FLine;
      ++FPos;
    }
  }

  void SkipBlanks() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) Advance();
  }

  void SkipPast(std::string_view end, const char* what) {
    const std::size_t found = FText.find(end, FPos);
    if (found == std::string_view::npos) Fail(std::string("unterminated ") + what);
    Advance(found + end.size() - FPos);
  }

  // Blanks, comments, processing instructions and the document type between elements.
  void SkipMisc() {
    while (true) {
      SkipBlanks();
      if (LookingAt("<!--")) {
        SkipPast("-->", "comment");
      } else if (LookingAt("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (LookingAt("<!DOCTYPE")) {
        if (FText.find('[', FPos) < FText.find('>', FPos)) Fail("a document type with declarations");
        SkipPast(">", "document type");
      } else {
        return;
      }
    }
  }

  std::string Name() {
    const std::size_t start = FPos;
    while (!AtEnd() && IsNameChar(Peek())) Advance();
    if (FPos == start) Fail("a name was expected");
    return std::string(FText.substr(start, FPos - start));
  }

  void Reference(std::string& out) {
    const std::size_t semicolon = FText.find(';', FPos);
    if (semicolon == std::string_view::npos || semicolon - FPos > 12) Fail("a bad entity reference");
    const std::string_view name = FText.substr(FPos + 1, semicolon - FPos - 1);
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string digits(name.substr(hex ? 2 : 1));
      std::uint32_t code = 0;
      for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) Fail("a bad character reference");
        code =
            code * (hex ? 16 : 10) + static_cast<std::uint32_t>(std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10);
        // Checked digit by digit: ten digits could wrap around to a valid character.
        if (code > 0x10FFFF) Fail("a bad character reference");
      }
      if (digits.empty() || code == 0) Fail("a bad character reference");
      AppendUtf8(out, code);
    } else {
      Fail("an unknown entity &" + std::string(name) + ";");
    }
    Advance(semicolon + 1 - FPos);
  }

  std::string AttributeValue() {
    if (AtEnd() || (Peek() != '"' && Peek() != '\'')) Fail("an attribute value must be quoted");
    const char quote = Peek();
    Advance();
    std::string value;
    while (true) {
      if (AtEnd()) Fail("an unterminated attribute value");
      const char c = Peek();
      if (c == quote) break;
      if (c == '<') Fail("'<' in an attribute value");
      if (c == '&') {
        Reference(value);
      } else {
        value += c;
        Advance();
      }
    }
    Advance();
    return value;
  }

  TXmlElement Element() {
    if (++FDepth > MaxDepth) Fail("elements nested too deeply");
    TXmlElement element;
    element.Line = FLine;
    Advance();  // '<'
    element.Name = Name();
    while (true) {
      SkipBlanks();
      if (AtEnd()) Fail("an unterminated start tag <" + element.Name + ">");
      if (LookingAt("/>")) {
        Advance(2);
        --FDepth;
        return element;
      }
      if (Peek() == '>') {
        Advance();
        break;
      }
      std::string name = Name();
      SkipBlanks();
      if (AtEnd() || Peek() != '=') Fail("'=' was expected after attribute " + name);
      Advance();
      SkipBlanks();
      element.Attributes.emplace_back(std::move(name), AttributeValue());
    }
    Content(element);
    --FDepth;
    return element;
  }

  void Content(TXmlElement& element) {
    while (true) {
      if (AtEnd()) Fail("<" + element.Name + "> is not closed");
      if (LookingAt("</")) {
        Advance(2);
        if (Name() != element.Name) Fail("the end tag does not match <" + element.Name + ">");
        SkipBlanks();
        if (AtEnd() || Peek() != '>') Fail("an unterminated end tag");
        Advance();
        return;
      }
      if (LookingAt("<!--")) {
        SkipPast("-->", "comment");
      } else if (LookingAt("<![CDATA[")) {
        Advance(9);
        const std::size_t end = FText.find("]]>", FPos);
        if (end == std::string_view::npos) Fail("an unterminated CDATA section");
        element.Text += FText.substr(FPos, end - FPos);
        Advance(end + 3 - FPos);
      } else if (LookingAt("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (Peek() == '<') {
        element.Children.push_back(Element());
      } else if (Peek() == '&') {
        Reference(element.Text);
      } else {
        element.Text += Peek();
        Advance();
      }
    }
  }

  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
  std::size_t FDepth = 0;
};

}  // namespace

const std::string* TXmlElement::Attribute(std::string_view name) const {
  for (const auto& [key, value] : Attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

const TXmlElement* TXmlElement::Child(std::string_view name) const {
  for (const TXmlElement& child : Children) {
    if (child.Name == name) return &child;
  }
  return nullptr;
}

TXmlElement ParseXml(std::string_view text) { return TParser(text).Document(); }

}  // namespace qv::owners
