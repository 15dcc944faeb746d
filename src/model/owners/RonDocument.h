#pragma once
// Just enough of RON (Rusty Object Notation, the language of COSMIC's
// settings) to read its values: maps, structs with named fields, tuples,
// lists, strings (with escapes, and raw), and plain words (names, numbers,
// booleans), a name being able to carry a tuple or struct of its own
// (Some("x"), System(Terminal), Binding(key: "q")). Comments (//, nested
// /* */) and a leading #![enable(...)] are passed over.

#include <string>
#include <string_view>
#include <vector>

namespace qv::owners {

struct TRonEntry;
struct TRonField;

struct TRonValue {
  enum class TKind { Map, Struct, Tuple, List, String, Word };
  TKind Kind = TKind::Word;
  // A string's text, a word as written, the name before a struct or tuple.
  std::string Text;
  // A map's keys and values, in order.
  std::vector<TRonEntry> Entries;
  // A struct's fields, in order.
  std::vector<TRonField> Fields;
  // A tuple's or a list's items.
  std::vector<TRonValue> Items;
  int Line = 0;

  // The struct's field, or nullptr.
  const TRonValue* Field(std::string_view name) const;
};

struct TRonEntry {
  TRonValue Key;
  TRonValue Value;
};

struct TRonField {
  std::string Name;
  TRonValue Value;
};

struct TRonDocument {
  TRonValue Value;
  // Why the text is no RON value, with the line where that shows; empty when it is one.
  std::string Error;
  int ErrorLine = 0;
};

TRonDocument ParseRon(std::string_view text);

}  // namespace qv::owners
