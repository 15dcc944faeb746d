// Runs a fuzz target once on every file of the folders (or files) it is given,
// in name order, without libFuzzer: the test suite replays each corpus this
// way with any compiler. A failed check or a sanitizer report ends the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const fs::path& Path) {
  std::vector<fs::path> Files;
  if (!fs::is_directory(Path)) return {Path};
  for (const auto& Entry : fs::directory_iterator(Path)) {
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

}  // namespace

int main(int argc, char** argv) {
  int Count = 0;
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& File : Inputs(argv[i])) {
      std::ifstream Stream(File, std::ios::binary);
      if (!Stream) {
        std::fprintf(stderr, "cannot read %s\n", File.string().c_str());
        return 1;
      }
      const std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
      // Named before the run, so that a crash shows which input caused it.
      std::printf("%s (%zu bytes)\n", File.string().c_str(), Bytes.size());
      std::fflush(stdout);
      // A copy of exactly the input's size, so that reading past its end is caught.
      const std::vector<std::uint8_t> Data(Bytes.begin(), Bytes.end());
      LLVMFuzzerTestOneInput(Data.data(), Data.size());
      ++Count;
    }
  }
  std::printf("%d inputs replayed\n", Count);
  // An empty corpus checks nothing: a folder left empty by mistake must show.
  return Count > 0 ? 0 : 1;
}
