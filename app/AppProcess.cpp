/*
 * Starts a program as a child process whose standard input and output are pipes held by the
 * parent, writes whole lines to it and reads its output back line by line with a time limit.
 * readLine keeps unread bytes in buffered_ between calls, and wait or the destructor reaps the
 * child.
 */
#include "app/AppProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

AppProcess::AppProcess(const std::string& executable, std::vector<std::string> environment) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Built before fork: the child may only call async-signal-safe functions.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // The pointers are taken only after variables is complete, so no later growth of that vector
    // can move the strings they point into; the given entries come after the inherited ones.
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string program = executable;
    char* argv[] = {program.data(), nullptr};

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // Every original pipe end is closed in the child; if it kept the write end of its own
        // input, it would never see end of input after closeInput.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        execve(program.c_str(), argv, envp.data());
        // Reached only when execve fails; _exit skips the inherited exit handlers and stdio
        // buffers, and wait() then reports 127.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    // With SIGPIPE ignored, writing to a child that closed its input fails with an error, which
    // send turns into an exception instead of the test process being ended.
    signal(SIGPIPE, SIG_IGN);
}

AppProcess::~AppProcess() {
    if (input_ >= 0) {
        close(input_);
    }
    if (output_ >= 0) {
        close(output_);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void AppProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error("the application stopped reading");
        }
        written += static_cast<std::size_t>(n);
    }
}

void AppProcess::closeInput() {
    close(input_);
    input_ = -1;
}

std::optional<std::string> AppProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        // The deadline is fixed once, so retries after EINTR or after partial chunks never stretch
        // the total wait past timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{output_, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[65536];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n <= 0) {
            return std::nullopt;
        }
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

int AppProcess::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Clearing pid_ keeps the destructor from killing and reaping a child that is already gone. An
    // exit code of 3 gives 3; a child ended by a signal gives -1.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
