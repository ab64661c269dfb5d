#pragma once
// Helper programs for tests, started with fork and exec. QProcess starts its children with a
// clone that shares the parent's memory; the child's calls then run on the thread sanitizer's
// record of the test thread and leave it blind to that thread's later locking, so every test
// after the first child would report false races.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

class TestChildProcess {
 public:
  TestChildProcess() = default;
  TestChildProcess(const TestChildProcess&) = delete;
  TestChildProcess& operator=(const TestChildProcess&) = delete;
  ~TestChildProcess() { Kill(); }

  // Starts the program (looked up on PATH) with the environment changed by "NAME=value"
  // entries. Standard output is kept for Wait when capture is set, else discarded; standard
  // error is kept when captureErr is set, else it is the test's own. False when the program is
  // missing or cannot be started.
  bool Start(const QString& program, const QStringList& args, const QList<QByteArray>& env = {},
             bool capture = false, bool captureErr = false) {
    Kill();
    FPeakKb = 0;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;
    // Everything the child needs is built before the fork: it only redirects and execs.
    std::vector<QByteArray> argStore{exe.toLocal8Bit()};
    for (const QString& a : args) argStore.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (char** e = environ; e && *e; ++e) {
      const QByteArray entry(*e);
      const QByteArray name = entry.left(entry.indexOf('=') + 1);
      bool replaced = false;
      for (const QByteArray& o : env) replaced = replaced || o.startsWith(name);
      if (!replaced) envStore.push_back(entry);
    }
    for (const QByteArray& o : env) envStore.push_back(o);
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2] = {-1, -1};
    if (capture ? pipe2(out, O_CLOEXEC) != 0 : (out[1] = open("/dev/null", O_WRONLY | O_CLOEXEC)) < 0) return false;
    int err[2] = {-1, -1};
    if (captureErr && pipe2(err, O_CLOEXEC) != 0) {
      close(out[1]);
      if (out[0] >= 0) close(out[0]);
      return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      if (err[1] >= 0) dup2(err[1], STDERR_FILENO);
      const int in = open("/dev/null", O_RDONLY);
      if (in >= 0) dup2(in, STDIN_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    if (err[1] >= 0) close(err[1]);
    FOut = out[0];
    FErr = err[0];
    if (pid < 0) {
      CloseOutput();
      return false;
    }
    FPid = pid;
    return true;
  }

  // Waits for the program to end: its exit code, or -1 when it crashed or ran past the timeout
  // (it is then killed; with keepRunning it is left running and the result is kStillRunning).
  // The captured output goes to output, captured errors to errors.
  static constexpr int kStillRunning = -2;
  int Wait(int timeoutMs, QByteArray* output = nullptr, QByteArray* errors = nullptr, bool keepRunning = false) {
    if (FPid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      ReadOutput(output, errors, 10);
      int status = 0;
      rusage usage{};
      if (wait4(FPid, &status, WNOHANG, &usage) == FPid) {
        FPid = -1;
        FPeakKb = usage.ru_maxrss;
        while (ReadOutput(output, errors, 0)) {
        }
        CloseOutput();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        if (keepRunning) return kStillRunning;
        Kill();
        return -1;
      }
      if (FOut < 0 && FErr < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  pid_t Pid() const { return FPid; }
  // The peak resident size of the program that Wait saw end, in KiB (0 before).
  long PeakKb() const { return FPeakKb; }

  // One line of the captured output (or errors), without its line break, waiting at most
  // timeoutMs; empty when none came.
  QByteArray ReadLine(int timeoutMs, bool errors = false) {
    QByteArray line;
    const int fd = errors ? FErr : FOut;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c = 0;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  void Kill() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
    CloseOutput();
  }

 private:
  // True while more may come on either pipe.
  bool ReadOutput(QByteArray* output, QByteArray* errors, int waitMs) {
    pollfd p[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};  // negative fds are skipped by poll
    if (FOut < 0 && FErr < 0) return false;
    if (poll(p, 2, waitMs) <= 0) return false;
    bool more = false;
    more = ReadPipe(p[0], FOut, output) || more;
    more = ReadPipe(p[1], FErr, errors) || more;
    return more;
  }
  static bool ReadPipe(const pollfd& p, int& fd, QByteArray* sink) {
    if (fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      close(fd);
      fd = -1;
      return false;
    }
    if (sink) sink->append(buf, qsizetype(n));
    return true;
  }
  void CloseOutput() {
    if (FOut >= 0) close(FOut);
    if (FErr >= 0) close(FErr);
    FOut = -1;
    FErr = -1;
  }

  pid_t FPid = -1;
  long FPeakKb = 0;
  int FOut = -1;
  int FErr = -1;
};

// Runs a program to its end and returns its exit code (-1: missing, crashed or timed out).
// Standard error is kept in errors when given, else it is the test's own. The tools speak the C
// locale, so what they print reads the same under any locale of the user's.
inline int RunTestProgram(const QString& program, const QStringList& args, QByteArray* output,
                          int timeoutMs = 20000, QByteArray* errors = nullptr) {
  TestChildProcess p;
  if (!p.Start(program, args, {"LC_ALL=C.UTF-8", "LANGUAGE="}, true, errors != nullptr)) return -1;
  return p.Wait(timeoutMs, output, errors);
}

// The same, also giving the program's peak resident size in KiB (0 when it did not end).
inline int RunTestProgramPeak(const QString& program, const QStringList& args, QByteArray* output, long& peakKb,
                              int timeoutMs = 60000) {
  TestChildProcess p;
  peakKb = 0;
  if (!p.Start(program, args, {"LC_ALL=C.UTF-8", "LANGUAGE="}, output != nullptr)) return -1;
  const int code = p.Wait(timeoutMs, output);
  peakKb = p.PeakKb();
  return code;
}
