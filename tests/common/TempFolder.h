#pragma once
// A private folder under the system's temporary folder for one test, removed
// with everything in it afterwards, and small helpers to look at files there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace qv::testing {

// UTF-8 text of a path, the form the program's interfaces take.
inline std::string PathText(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

inline std::string ReadBytes(const std::filesystem::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  ASSERT_TRUE(Stream.good()) << PathText(Path);
}

inline std::set<std::string> EntryNames(const std::filesystem::path& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Names.insert(PathText(Entry.path().filename()));
  return Names;
}

class TTempFolder {
 public:
  // In the system's temporary folder, or in Base.
  explicit TTempFolder(const std::filesystem::path& Base = std::filesystem::temp_directory_path()) {
    std::random_device Random;
    FPath = Base / ("qv-test-" + std::to_string(Random()) + std::to_string(Random()));
    std::filesystem::create_directory(FPath);
  }
  ~TTempFolder() {
    std::error_code Ignored;
    // Folders a test made read-only must be writable again to be emptied.
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(FPath, Ignored)) {
      if (Entry.is_directory(Ignored)) {
        std::filesystem::permissions(Entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, Ignored);
      }
    }
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(FPath, Ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  // UTF-8 path text of an entry in the folder.
  std::string Text(const std::string& Name) const { return PathText(FPath / Name); }

 private:
  std::filesystem::path FPath;
};

}  // namespace qv::testing
