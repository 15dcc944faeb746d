// master.config beside the program, read by the application configuration at
// start-up. It decides the run mode and the folders; reading it never writes
// it, and whatever it says, the folders stay beside the program or under the
// user's own folders.

#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "config/clsAppConfig.h"
#include "config/clsCmdLineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  fuzz::TFuzzDesktop Desktop;
  const std::string MasterConfig = "/opt/quorvel/master.config";
  const std::string Input = fuzz::Bytes(Data, Size);
  Desktop.Files.Files[MasterConfig] = Input;

  const std::set<std::string> FoldersBefore = Desktop.Files.Folders;
  const auto Config = TAppConfig::Create(false);
  Config->CmdLineReader().ReadCommandLine({Desktop.System.ExePath});
  Config->Initialize();

  QV_FUZZ_CHECK(Config->MasterConfigFilename() == MasterConfig);
  QV_FUZZ_CHECK(Desktop.Files.Writes == 0 && Desktop.Files.Files.size() == 1);
  QV_FUZZ_CHECK(Desktop.Files.Files[MasterConfig] == Input);

  const std::string Home = "/home/user/";
  const std::string Beside = "/opt/quorvel/";
  const std::string ConfigDir = Config->EffectiveConfigDir();
  QV_FUZZ_CHECK(ConfigDir == (Config->UsingLocalConfigDir() ? Beside : Home + ".config/Mirelday/quorvel/") + "config/");
  QV_FUZZ_CHECK(Config->UsingLocalConfigDir() == (Config->OptPortableMode() || Config->OptDevMode()));
  QV_FUZZ_CHECK(Config->EffectiveConfigFilename() == ConfigDir + "quorvel-config.ini");
  QV_FUZZ_CHECK(!Config->ConfigFileFoundOnStartup());
  // Start-up made the folders it may make, and only those.
  for (const std::string& Folder : Desktop.Files.Folders) {
    QV_FUZZ_CHECK(FoldersBefore.count(Folder) || Folder.starts_with(Home) || Folder.starts_with(Beside));
  }
  QV_FUZZ_CHECK(Config->ConfigDirExists() == !Config->OptNoConfigWrite());

  const std::string Mode = Config->RunModeName();
  QV_FUZZ_CHECK(Mode == "normal" || Mode == "portable" || Mode == "developer");
  QV_FUZZ_CHECK(!Config->RunModeReason().empty());
  QV_FUZZ_CHECK(!Config->CanReadConfig());
  QV_FUZZ_CHECK(Config->CanWriteConfig() == !Config->OptNoConfigWrite());
  return 0;
}
