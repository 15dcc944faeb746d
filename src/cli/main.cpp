// quorvel-cli entry point.
#include <iostream>

#include "cli/CliApp.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
  qv::platform::PrepareConsoleOutput();
  const int code = qv::cli::RunCli(qv::platform::ConsoleArguments(argc, argv), std::cout, std::cerr);
  std::cout.flush();
  return code;
}
