// Every Windows executable of the build carries the application manifest.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string OwnManifest() {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  if (!resource) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return data ? std::string(data, SizeofResource(nullptr, resource)) : std::string();
}

TEST(Win32Manifest, AsksForCommonControlsSixDpiAwarenessAndNoElevation) {
  const std::string manifest = OwnManifest();
  ASSERT_FALSE(manifest.empty()) << "no manifest resource in the executable";
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
}

}  // namespace

#endif  // _WIN32
