// Forked children for tests of file writes: one whose files cannot grow beyond a limit (a
// full disk), or one that gives up root's rights.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Runs call in a forked child process and returns what it returned (0..255), or -1 when the
// child did not exit by itself. Call it only while the test process runs no other thread.
inline int RunInChild(const std::function<int()>& call) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(call());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The same in a child in which no file grows beyond limit bytes: a write beyond it fails as
// on a full disk.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& call) {
  return RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    struct rlimit size{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 255;
    return call();
  });
}
