#include "platform/dshow/dvd/DvdTrial.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include "platform/dshow/dvd/DvdNavLibrary.h"

using namespace dvdlib;

namespace {
constexpr int kPlays = 0, kLoops = 3;
// Processor time the copy may spend: a disc's commands up to its next cell take microseconds.
constexpr int kCpuSeconds = 1;
// Only a copy that hangs on something else (a drive that does not answer) meets this.
constexpr int kWallLimitMs = 60000;

bool gInTrial = false;

int runTrial(dvdnav_s* nav, const std::function<bool(dvdnav_s*)>& change, bool pastCellEnd) {
  if (change && !change(nav)) return kPlays;  // nothing moves: nothing to try
  std::uint8_t buffer[2048];
  TNoCellRow row;
  bool cellChanged = !pastCellEnd;
  for (;;) {
    int event = 0, length = 0, still = 0;
    // A read error ends the disc; it does not loop.
    if (dvdnav_get_next_block(nav, buffer, &event, &length) != DVDNAV_STATUS_OK) return kPlays;
    switch (event) {
      case DVDNAV_BLOCK_OK:
        if (cellChanged) return kPlays;
        break;
      case DVDNAV_CELL_CHANGE: cellChanged = true; break;
      case DVDNAV_STILL_FRAME:
        still = reinterpret_cast<dvdnav_still_event_t*>(buffer)->length;
        if (still >= 0xFF) return kPlays;  // the user goes on
        dvdnav_still_skip(nav);
        break;
      case DVDNAV_WAIT: dvdnav_wait_skip(nav); break;
      case DVDNAV_STOP: return kPlays;
      default: break;
    }
    if (!row.Note(event, still)) return kLoops;
  }
}

// Waits for the child's end; false when it did not come in time.
bool waitForEnd(pid_t child) {
  const int fd = int(::syscall(SYS_pidfd_open, child, 0));
  if (fd < 0) return true;  // waitpid then waits for the end itself
  pollfd p{fd, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, kWallLimitMs);
  while (r < 0 && errno == EINTR);
  ::close(fd);
  return r > 0;
}
}  // namespace

bool TNoCellRow::Note(int event, int stillLength) {
  if (event == DVDNAV_BLOCK_OK || (event == DVDNAV_STILL_FRAME && stillLength >= 0xFF)) FRow = 0;
  else ++FRow;
  return FRow < Limit;
}

bool InDvdTrial() { return gInTrial; }

TDvdTrial TryDisc(dvdnav_s* nav, const std::function<bool(dvdnav_s*)>& change, bool pastCellEnd) {
  if (!nav) return TDvdTrial::Plays;
  const pid_t child = ::fork();
  if (child < 0) return TDvdTrial::Plays;
  if (child == 0) {
    gInTrial = true;
    // The processor-time limit ends the child by its signal's default action.
    ::signal(SIGPROF, SIG_DFL);
    sigset_t profile;
    sigemptyset(&profile);
    sigaddset(&profile, SIGPROF);
    ::pthread_sigmask(SIG_UNBLOCK, &profile, nullptr);
    const itimerval budget{{0, 0}, {kCpuSeconds, 0}};
    ::setitimer(ITIMER_PROF, &budget, nullptr);
    int code = 1;
    // Nothing may unwind into the player's own code in this copy of it.
    try {
      code = runTrial(nav, change, pastCellEnd);
    } catch (...) {
    }
    ::_exit(code);
  }
  if (!waitForEnd(child)) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == kPlays ? TDvdTrial::Plays : TDvdTrial::Fails;
}
