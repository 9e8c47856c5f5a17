#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Test helper: the built application as a child process, driven over its standard input and
// output like a user typing lines.
class AppProcess {
  public:
    explicit AppProcess(const std::string& executable, std::vector<std::string> environment = {});
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    void send(const std::string& line);
    void closeInput();

    // The next output line, or nothing when none came within `timeout` or output ended.
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Waits for the process to end and gives its exit status (-1 when it did not exit normally).
    int wait();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};
