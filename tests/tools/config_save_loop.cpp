// Saves the program's options through the program's own configuration code,
// over and over, for the tests of interrupted and simultaneous saves.
//
//   config_save_loop EXE CHOICES COUNT
//
// EXE is where the program would lie; its configuration is the portable one
// beside it. CHOICES names the choices saved, one letter per save in turn:
// "a", "b" or "ab" (see ApplyChoices). COUNT saves, 0 for no end.
//
// Prints "saving" after the first save, and at the end "saved N, failed M"
// and then "done". A failed save is counted, not fatal: the file must stay as
// it was, and the tests check that.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "faults/PortableSettings.h"

int main(int argc, char** argv) {
  if (argc != 4 || !*argv[2]) {
    std::fprintf(stderr, "usage: config_save_loop EXE CHOICES COUNT\n");
    return 2;
  }
  const std::string exe = argv[1];
  const std::string choices = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);

  const auto settings = qv::testing::StartPortable(exe);
  long saved = 0;
  long failed = 0;
  for (long i = 0; count == 0 || i < count; ++i) {
    qv::testing::ApplyChoices(*qv::Options, choices[static_cast<std::size_t>(i) % choices.size()]);
    try {
      qv::AppConfig->SaveConfig();
      ++saved;
    } catch (const std::exception&) {
      ++failed;
    }
    if (i == 0) {
      std::printf("saving\n");
      std::fflush(stdout);
    }
  }
  std::printf("saved %ld, failed %ld\ndone\n", saved, failed);
  return 0;
}
