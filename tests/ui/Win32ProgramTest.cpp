// Quorvel.exe as it ships: a GUI program that carries the manifest, the
// version resource, the icon and its pictures, and needs no DLL beside it.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Process.h"
#include "platform/win32/WideString.h"

namespace {

using qv::platform::win32::Narrow;
using qv::platform::win32::Widen;

std::wstring ProgramPath() { return Widen(qv::testing::BuildExecutable("Quorvel")); }

// The parts of the PE file this test looks at.
struct TPeFile {
  std::vector<char> Bytes;
  WORD Subsystem = 0;
  std::vector<std::string> Imports;
};

template <typename T>
T At(const std::vector<char>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

TPeFile ReadPeFile(const std::wstring& path) {
  TPeFile pe;
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  pe.Bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  const auto dos = At<IMAGE_DOS_HEADER>(pe.Bytes, 0);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE) return pe;
  const std::size_t nt = static_cast<std::size_t>(dos.e_lfanew);
  const auto header = At<IMAGE_FILE_HEADER>(pe.Bytes, nt + sizeof(DWORD));
  const std::size_t optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
  const WORD magic = At<WORD>(pe.Bytes, optional);
  DWORD importRva = 0;
  if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    const auto opt = At<IMAGE_OPTIONAL_HEADER32>(pe.Bytes, optional);
    pe.Subsystem = opt.Subsystem;
    importRva = opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  } else {
    const auto opt = At<IMAGE_OPTIONAL_HEADER64>(pe.Bytes, optional);
    pe.Subsystem = opt.Subsystem;
    importRva = opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  }
  // Addresses in the image to offsets in the file, through the section table.
  const std::size_t sections = optional + header.SizeOfOptionalHeader;
  auto offsetOf = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < header.NumberOfSections; ++i) {
      const auto s = At<IMAGE_SECTION_HEADER>(pe.Bytes, sections + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData)) {
        return rva - s.VirtualAddress + s.PointerToRawData;
      }
    }
    return pe.Bytes.size();
  };
  for (std::size_t entry = offsetOf(importRva);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto import = At<IMAGE_IMPORT_DESCRIPTOR>(pe.Bytes, entry);
    if (import.Name == 0) break;
    const std::size_t name = offsetOf(import.Name);
    if (name >= pe.Bytes.size()) break;
    pe.Imports.emplace_back(pe.Bytes.data() + name, strnlen(pe.Bytes.data() + name, pe.Bytes.size() - name));
  }
  return pe;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(toupper(c)); });
  return text;
}

TEST(Win32Program, IsAWindowsProgramThatNeedsOnlySystemDlls) {
  const TPeFile pe = ReadPeFile(ProgramPath());
  ASSERT_FALSE(pe.Bytes.empty()) << "cannot read " << Narrow(ProgramPath());
  EXPECT_EQ(pe.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "Quorvel.exe must start without a console";
  ASSERT_FALSE(pe.Imports.empty());
  // Every Windows since 7 has these; MinGW's own runtime DLLs must not be needed.
  const std::vector<std::string> system = {"ADVAPI32.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "GDI32.DLL",
                                           "KERNEL32.DLL", "MSVCRT.DLL",   "NTDLL.DLL",    "OLE32.DLL",
                                           "SHELL32.DLL",  "USER32.DLL",   "VERSION.DLL"};
  for (const std::string& dll : pe.Imports) {
    EXPECT_NE(std::find(system.begin(), system.end(), Upper(dll)), system.end()) << dll << " is not a system DLL";
  }
}

TEST(Win32Program, CarriesManifestIconPicturesAndVersion) {
  const HMODULE image =
      LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << "cannot open " << Narrow(ProgramPath());
  EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr) << "no manifest";
  // The application icon is the first icon group, the one the shell shows.
  EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr) << "no application icon";
  // The test button's 32-pixel picture and the menu pictures at 16 pixels.
  for (const wchar_t* picture : {L"TEST_32", L"TEST_16", L"COPY_16", L"SAVE_16"}) {
    EXPECT_NE(FindResourceW(image, picture, MAKEINTRESOURCEW(10)), nullptr) << Narrow(picture) << " is missing";
  }
  FreeLibrary(image);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(ProgramPath().c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(ProgramPath().c_str(), 0, size, data.data()));
  wchar_t* product = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                             reinterpret_cast<void**>(&product), &length));
  EXPECT_EQ(Narrow(std::wstring(product, length > 0 ? length - 1 : 0)), "Mirelday Quorvel");
  wchar_t* original = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&original), &length));
  EXPECT_EQ(Narrow(std::wstring(original, length > 0 ? length - 1 : 0)), "Quorvel.exe");
}

}  // namespace

#endif  // _WIN32
