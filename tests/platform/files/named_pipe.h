// Named pipes for tests of readers that must never wait for the other end.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

// A temporary folder of the test's own holding one named pipe, both removed at the end.
class NamedPipeFolder {
 public:
  NamedPipeFolder() {
    char pattern[] = "/tmp/quorb-pipe-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    pipe_ = folder_ + "/pipe";
    if (mkfifo(pipe_.c_str(), 0600) != 0) pipe_.clear();
  }
  ~NamedPipeFolder() {
    if (!pipe_.empty()) unlink(pipe_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  NamedPipeFolder(const NamedPipeFolder&) = delete;
  NamedPipeFolder& operator=(const NamedPipeFolder&) = delete;

  // Empty when the pipe could not be made.
  const std::string& pipe() const { return pipe_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string pipe_;
};

// Runs call on a thread of its own and gives its result in *result when it returns within
// thirty seconds (an open that does not wait returns at once, however loaded the machine). Otherwise it releases the call, which waits for the pipe, by opening both
// ends (a waiting open returns, a waiting read sees the end of the file once the writing end
// is closed again, a write lands in the pipe) and returns false.
template <typename Result, typename Call>
bool ReturnsWithoutWaiting(const std::string& pipe, Call call, Result* result) {
  std::future<Result> running = std::async(std::launch::async, call);
  if (running.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
    *result = running.get();
    return true;
  }
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  running.wait();
  if (reader >= 0) close(reader);
  return false;
}
