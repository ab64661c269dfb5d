#pragma once
// The disc's machine tried ahead on a copy of the navigator. libdvdnav runs a disc's commands up
// to the next cell inside one call and without a bound: a menu whose commands jump back to
// themselves and play no cell never returns from it. The copy runs in a child process, which
// the player can end; the navigator goes on only when the copy got to a cell.
#include <functional>

namespace dvdlib {
struct dvdnav_s;
}

// Events the disc's machine hands out in a row without a block of a cell, before it counts as
// looping. Blocks and stills that wait for the user end a row.
class TNoCellRow {
 public:
  static constexpr int Limit = 4096;
  // One event of the machine (its still's length for a still frame); false once the row is too long.
  bool Note(int event, int stillLength = 0);

 private:
  int FRow = 0;
};

enum class TDvdTrial {
  Plays,  // the machine reads a cell, waits for the user on a still or stops the disc
  Fails,  // it loops without reading a cell, or the copy died of what it would do
};

// Applies change (when given) to a copy of nav, then reads on until the machine delivers a block
// (one of a later cell with pastCellEnd), waits on a still that lasts or stops. The copy fails
// after TNoCellRow::Limit events in a row without one, after a second of processor time (which
// no disc's commands take on their way to a cell), or when it dies. A trial that cannot be
// started takes the disc to play.
TDvdTrial TryDisc(dvdlib::dvdnav_s* nav, const std::function<bool(dvdlib::dvdnav_s*)>& change, bool pastCellEnd);

// True in the child that runs a trial: it writes no log (a lock another thread of the player
// held when it was copied stays held there).
bool InDvdTrial();
