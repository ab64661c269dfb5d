#pragma once
// Runs a child process to its end for the benchmarks: wall time, CPU time (user + system) and
// peak resident size, from wait4.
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

// Starts argv (quiet: its output goes nowhere); the child's pid, or -1.
inline pid_t startProcess(const std::vector<std::string>& argv, bool quiet) {
  std::fflush(nullptr);  // or the child would print what is still buffered here again
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (quiet) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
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
