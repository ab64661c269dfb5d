#pragma once
// Runs a child process to its end for the benchmarks: wall time, CPU time (user + system) and
// peak resident size, from wait4; children may be pinned to a few processors.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace benchchild {

struct TChildRun {
  bool ok = false;
  double wall = 0, cpu = 0;
  long peakKb = 0;
};

// The processors the children run on, once PinChildren chose them (every one before).
inline cpu_set_t& childProcessors() {
  static cpu_set_t set = [] {
    cpu_set_t s;
    CPU_ZERO(&s);
    sched_getaffinity(0, sizeof s, &s);
    return s;
  }();
  return set;
}

// From now on every child runs on the first n processors this process may run on (both players
// on the same cores, as taskset would pin them); the list as taskset writes it.
inline std::string PinChildren(int n) {
  cpu_set_t all, fewer;
  CPU_ZERO(&all);
  CPU_ZERO(&fewer);
  sched_getaffinity(0, sizeof all, &all);
  std::string list;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &fewer), ++taken;
      if (!list.empty()) list += ',';
      list += std::to_string(cpu);
    }
  if (!list.empty()) childProcessors() = fewer;
  return list;
}

// Starts argv (quiet: its output goes nowhere; stdoutPipe: its output is read there, the pipe's
// reading end in *stdoutPipe); the child's pid, or -1.
inline pid_t startProcess(const std::vector<std::string>& argv, bool quiet, int* stdoutPipe = nullptr) {
  std::fflush(nullptr);  // or the child would print what is still buffered here again
  int ends[2] = {-1, -1};
  if (stdoutPipe && pipe(ends) != 0) return -1;
  const cpu_set_t processors = childProcessors();
  const pid_t pid = fork();
  if (pid != 0) {
    if (stdoutPipe) {
      close(ends[1]);
      *stdoutPipe = pid > 0 ? ends[0] : (close(ends[0]), -1);
    }
    return pid;
  }
  sched_setaffinity(0, sizeof processors, &processors);
  if (quiet) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
  }
  if (stdoutPipe) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

inline TChildRun runProcess(const std::vector<std::string>& argv, bool quiet) {
  TChildRun r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = startProcess(argv, quiet);
  if (pid < 0) return r;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  r.cpu = s(u.ru_utime) + s(u.ru_stime);
  r.peakKb = u.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TPeer {
  const char* name;
  std::vector<std::string> argv;
  std::vector<double> wall, cpu, peak;
};

// Runs every peer in turn, runs times (alternating, so that all see the same machine load),
// then prints the medians; false when one failed.
inline bool RunPeers(std::vector<TPeer>& peers, int runs) {
  for (int i = 0; i < runs; ++i)
    for (TPeer& p : peers) {
      const TChildRun r = runProcess(p.argv, true);
      if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", p.name);
        return false;
      }
      p.wall.push_back(r.wall);
      p.cpu.push_back(r.cpu);
      p.peak.push_back(double(r.peakKb));
    }
  std::printf("\nmedian of %d runs\n%-40s %9s %9s %12s\n", runs, "", "wall s", "CPU s", "peak RSS MB");
  for (TPeer& p : peers)
    std::printf("%-40s %9.3f %9.3f %12.1f\n", p.name, median(p.wall), median(p.cpu), median(p.peak) / 1024);
  return true;
}

}  // namespace benchchild
