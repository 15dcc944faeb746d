#include "common/Process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "platform/ProcessTable.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
extern char** environ;
#endif

namespace qv::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Output goes to files rather than pipes: nothing can block on a full pipe, and
// a grandchild that keeps a handle open cannot hold the test up.
fs::path NewOutputFile(const char* suffix) {
  std::random_device random;
  return fs::temp_directory_path() / ("qv-proc-" + std::to_string(random()) + std::to_string(random()) + suffix);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

#ifdef _WIN32

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// Quotes one argument the way the C runtime splits command lines.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
      quoted += c;
      backslashes = 0;
    } else {
      quoted.append(backslashes, L'\\');
      quoted += c;
      backslashes = 0;
    }
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring EnvironmentBlock(const TEnvironment& extra) {
  std::map<std::wstring, std::wstring> vars;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    std::wstring entry(p);
    const std::size_t eq = entry.find(L'=', 1);
    if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : extra) {
    if (value.empty()) {
      vars.erase(Widen(name));
    } else {
      vars[Widen(name)] = Widen(value);
    }
  }
  std::wstring result;
  for (const auto& [name, value] : vars) result += name + L"=" + value + L'\0';
  return result + L'\0';
}

HANDLE OpenForChild(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct TChild {
  HANDLE Process = nullptr;
};

long ProcessId(const TChild& child) { return child.Process ? static_cast<long>(GetProcessId(child.Process)) : 0; }

TChild Spawn(const std::vector<std::string>& argv, const TEnvironment& extra, const fs::path& out,
             const fs::path& err) {
  std::wstring commandLine;
  for (const std::string& arg : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += QuoteArgument(Widen(arg));
  }
  std::wstring environment = EnvironmentBlock(extra);
  HANDLE outHandle = OpenForChild(out, true);
  HANDLE errHandle = OpenForChild(err, true);
  HANDLE inHandle = OpenForChild("NUL", false);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inHandle;
  startup.hStdOutput = outHandle;
  startup.hStdError = errHandle;
  PROCESS_INFORMATION info{};
  const BOOL ok =
      CreateProcessW(Widen(argv.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr, &startup, &info);
  CloseHandle(outHandle);
  CloseHandle(errHandle);
  CloseHandle(inHandle);
  TChild child;
  if (ok) {
    CloseHandle(info.hThread);
    child.Process = info.hProcess;
  }
  return child;
}

bool Running(const TChild& child) { return child.Process && WaitForSingleObject(child.Process, 0) == WAIT_TIMEOUT; }

int WaitFor(TChild& child, int timeoutMs) {
  if (!child.Process) return -1;
  int code = -1;
  if (WaitForSingleObject(child.Process, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    GetExitCodeProcess(child.Process, &exitCode);
    code = static_cast<int>(exitCode);
  } else {
    TerminateProcess(child.Process, 1);
    WaitForSingleObject(child.Process, INFINITE);
  }
  CloseHandle(child.Process);
  child.Process = nullptr;
  return code;
}

void Stop(TChild& child) {
  if (!child.Process) return;
  TerminateProcess(child.Process, 0);
  WaitFor(child, 10000);
}

BOOL WINAPI SwallowCtrlC(DWORD type) { return type == CTRL_C_EVENT; }

// A Ctrl+C event reaches the processes attached to the console it is generated
// on, so this process joins the child's console for the moment it takes.
bool InterruptChild(const TChild& child) {
  if (!child.Process) return false;
  // The event reaches this process too, on a thread of its own and after the
  // call has returned, and would end it. A handler rather than ignoring Ctrl+C
  // altogether: children would inherit that, and never see one.
  static const bool swallowing = SetConsoleCtrlHandler(SwallowCtrlC, TRUE) != 0;
  if (!swallowing) return false;
  FreeConsole();
  if (!AttachConsole(GetProcessId(child.Process))) return false;
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
  FreeConsole();
  return sent;
}

#else

struct TChild {
  pid_t Pid = -1;
};

long ProcessId(const TChild& child) { return child.Pid > 0 ? static_cast<long>(child.Pid) : 0; }

TChild Spawn(const std::vector<std::string>& argv, const TEnvironment& extra, const fs::path& out,
             const fs::path& err) {
  std::map<std::string, std::string> vars;
  for (char** p = environ; *p; ++p) {
    const std::string entry(*p);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : extra) {
    if (value.empty()) {
      vars.erase(name);
    } else {
      vars[name] = value;
    }
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Ctrl+C and SIGTERM reach the child as they would from a terminal, even when
  // the tests run as a shell's background job (which starts with SIGINT ignored).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  TChild child;
  if (posix_spawn(&child.Pid, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0) child.Pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

bool Running(const TChild& child) {
  if (child.Pid <= 0) return false;
  // Looks without reaping, so that WaitFor still gets the exit status.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child.Pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

int WaitFor(TChild& child, int timeoutMs) {
  if (child.Pid <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child.Pid, &status, WNOHANG);
    if (done == child.Pid) break;
    if (done < 0) return -1;
    if (Clock::now() >= deadline) {
      kill(child.Pid, SIGKILL);
      waitpid(child.Pid, &status, 0);
      child.Pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.Pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(TChild& child) {
  if (child.Pid <= 0) return;
  kill(child.Pid, SIGTERM);
  if (WaitFor(child, 5000) == -1 && child.Pid > 0) kill(child.Pid, SIGKILL);
}

bool InterruptChild(const TChild& child) { return child.Pid > 0 && kill(child.Pid, SIGINT) == 0; }

#endif

}  // namespace

std::string ExecutableDir() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(size);
  const fs::path exe(buffer);
#else
  const fs::path exe = fs::read_symlink("/proc/self/exe");
#endif
  const std::u8string dir = exe.parent_path().u8string();
  return std::string(dir.begin(), dir.end()) + static_cast<char>(fs::path::preferred_separator);
}

TEnvironment IsolatedSession(const std::string& display, const std::string& home) {
  const std::string folder = home.ends_with('/') ? home : home + "/";
  return {{"DISPLAY", display},
          {"HOME", home},
          {"XDG_CONFIG_HOME", folder + "config"},
          {"QUORVEL_NULL_PROBE", ""},
          {"WAYLAND_DISPLAY", ""},
          {"DBUS_SESSION_BUS_ADDRESS", ""},
          {"XDG_RUNTIME_DIR", ""},
          {"GSETTINGS_BACKEND", ""},
          OnlyThisTestsProcesses()};
}

TEnvironment::value_type OnlyThisTestsProcesses() {
#ifdef _WIN32
  return {platform::ProcessAncestorVariable, std::to_string(GetCurrentProcessId())};
#else
  return {platform::ProcessAncestorVariable, std::to_string(getpid())};
#endif
}

std::string BuildExecutable(const std::string& bareName) {
#ifdef _WIN32
  return ExecutableDir() + bareName + ".exe";
#else
  return ExecutableDir() + bareName;
#endif
}

std::string CliExecutable() {
  const char* other = std::getenv("QV_TEST_CLI");
  return other && *other ? other : BuildExecutable("quorvel-cli");
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const TEnvironment& extra, int timeoutMs) {
  const fs::path out = NewOutputFile(".out");
  const fs::path err = NewOutputFile(".err");
  TChild child = Spawn(argv, extra, out, err);
  TProcessResult result;
  result.ExitCode = WaitFor(child, timeoutMs);
  result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(err, ignored);
  return result;
}

struct TBackgroundProcess::TState {
  TChild Child;
  fs::path Out = NewOutputFile(".out");
  fs::path Err = NewOutputFile(".err");
};

TBackgroundProcess::TBackgroundProcess(const std::vector<std::string>& argv, const TEnvironment& extra)
    : FState(std::make_unique<TState>()) {
  FState->Child = Spawn(argv, extra, FState->Out, FState->Err);
}

TBackgroundProcess::~TBackgroundProcess() {
  Stop(FState->Child);
  std::error_code ignored;
  fs::remove(FState->Out, ignored);
  fs::remove(FState->Err, ignored);
}

bool TBackgroundProcess::Started() const { return Running(FState->Child); }

long TBackgroundProcess::Pid() const { return ProcessId(FState->Child); }

bool TBackgroundProcess::WaitForLine(const std::string& line, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::istringstream lines(ReadAll(FState->Out));
    for (std::string text; std::getline(lines, text);) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text == line) return true;
    }
    if (!Running(FState->Child) || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool TBackgroundProcess::WaitForOutput(const std::function<bool(const std::string&)>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Looked at before the output, so that the last words of a process that ends are read.
    const bool running = Running(FState->Child);
    if (done(ReadAll(FState->Out))) return true;
    if (!running || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string TBackgroundProcess::Output() const { return ReadAll(FState->Out) + ReadAll(FState->Err); }

std::string TBackgroundProcess::StandardOutput() const { return ReadAll(FState->Out); }

bool TBackgroundProcess::Interrupt() { return InterruptChild(FState->Child); }

int TBackgroundProcess::WaitForExit(int timeoutMs) { return WaitFor(FState->Child, timeoutMs); }

}  // namespace qv::testing
