#pragma once
// Runs a piece of a test as an unprivileged user. Root ignores folder
// permissions, so a test that needs a folder it cannot write to runs that part
// in a child process that has given up root; the child's exit status is the
// outcome (100 and up: the child could not be set up).
#ifndef _WIN32

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace qv::testing {

inline int RunUnprivileged(const std::function<int()>& Body) {
  if (geteuid() != 0) return Body();
  const pid_t Child = fork();
  if (Child < 0) return 100;
  if (Child == 0) {
    constexpr uid_t Nobody = 65534;
    const bool Dropped =
        setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 && setresuid(Nobody, Nobody, Nobody) == 0;
    _exit(Dropped ? Body() : 101);
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) return 102;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 103;
}

}  // namespace qv::testing

#endif
