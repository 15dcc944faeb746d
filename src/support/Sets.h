#pragma once
// A set of enumeration members stored as a bit mask: bit n stands for the member
// of ordinal n. This is also the form in which sets are persisted and compared.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace qv {

template <typename E, typename Bits>
class TSet {
  static_assert(std::is_enum_v<E>);
  static_assert(std::is_unsigned_v<Bits>);

 public:
  using Member = E;
  using BitsType = Bits;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }

  static constexpr TSet FromBits(Bits bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }
  constexpr Bits ToBits() const { return FBits; }

  constexpr bool Contains(E member) const { return (FBits & Bit(member)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr int Count() const { return std::popcount(FBits); }

  constexpr TSet& Include(E member) {
    FBits = static_cast<Bits>(FBits | Bit(member));
    return *this;
  }
  constexpr TSet& Exclude(E member) {
    FBits = static_cast<Bits>(FBits & ~Bit(member));
    return *this;
  }

  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }
  friend constexpr TSet operator|(TSet a, TSet b) { return FromBits(static_cast<Bits>(a.FBits | b.FBits)); }
  friend constexpr TSet operator&(TSet a, TSet b) { return FromBits(static_cast<Bits>(a.FBits & b.FBits)); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(static_cast<Bits>(a.FBits & ~b.FBits)); }

 private:
  static constexpr Bits Bit(E member) { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(member)); }

  Bits FBits = 0;
};

}  // namespace qv
