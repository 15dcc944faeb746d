// Does one thing the sanitizers must catch, named by the argument, then says it
// is still running. The sanitizer build's tests expect the report and never
// that line: a finding that lets the process go on could pass a test unseen.
// A leak is only found at exit, so that case ends quietly and leaves the
// report to the leak checker.

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the compiler from folding or dropping what the cases do.
template <typename T>
T Opaque(T value) {
  volatile T copy = value;
  return copy;
}

// Through the raw pointer, past libstdc++'s checks, so that the sanitizer sees it.
int HeapOverflow() {
  std::vector<int> values(4);
  return values.data()[Opaque<std::size_t>(4)];
}

int IndexPastEnd() {
  std::vector<int> values(4);
  return values[Opaque<std::size_t>(4)];
}

int UseAfterFree() {
  auto* text = new std::string(40, 'x');
  std::string* stale = Opaque(text);
  delete text;
  return (*stale)[0];
}

// A C library function reading past the block. AddressSanitizer sees it in its
// own strcpy; the checked copy that _FORTIFY_SOURCE would call instead reads on
// unseen, so this also proves the build is not fortified.
int StringOverread() {
  char* block = new char[8];
  std::memset(block, 'x', 8);  // no terminating zero
  char copy[64];
  std::strcpy(copy, Opaque(block));
  delete[] block;
  return copy[0];
}

int SignedOverflow() { return Opaque(INT_MAX) + Opaque(1); }

int Leak() {
  char* block = new char[64];
  std::memset(block, 1, 64);
  // Dropping the only pointer: nothing can free the block any more.
  return Opaque(block)[0] - 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  int result = 0;
  if (what == "heap-overflow") {
    result = HeapOverflow();
  } else if (what == "index-past-end") {
    result = IndexPastEnd();
  } else if (what == "use-after-free") {
    result = UseAfterFree();
  } else if (what == "string-overread") {
    result = StringOverread();
  } else if (what == "signed-overflow") {
    result = SignedOverflow();
  } else if (what == "leak") {
    return Leak();
  } else {
    std::fprintf(
        stderr,
        "usage: sanitizer_canary heap-overflow|index-past-end|use-after-free|string-overread|signed-overflow|leak\n");
    return 2;
  }
  std::printf("still running after %s (%d)\n", what.c_str(), result);
  return 0;
}
