/*
 * Renders a module through libopenmpt in stereo frames of 4 bytes and reports each new row it
 * notices to a callback. Open comes first: it creates the module the other methods work on and
 * settles whether lengths and positions count orders or bytes. With a row sync set, GetData
 * renders in short steps and checks the row after each, so the callback can move the module before
 * the next step.
 */
#include "outside/bass/BassMusic.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libopenmpt/libopenmpt.h>

namespace {
// Fine enough that no row passes unreported: the shortest tick is about 10 ms.
constexpr int kSyncStepsPerSecond = 400;
}  // namespace

TBassMusic::~TBassMusic() {
  if (FModule) openmpt_module_destroy(FModule);
}

bool TBassMusic::Open(const void* data, std::size_t size, int rate) {
  if (!data || size == 0) return false;
  FModule = openmpt_module_create_from_memory2(data, size, &openmpt_log_func_silent, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!FModule) return false;
  FRate = rate > 0 ? rate : 44100;
  const char* container = openmpt_module_get_metadata(FModule, "container");
  FPackage = container && std::strcmp(container, "umx") == 0;
  openmpt_free_string(container);
  // In libopenmpt -1 repeats without end and 0 plays once.
  openmpt_module_set_repeat_count(FModule, FPackage ? -1 : 0);
  FLengthFrames = std::llround(openmpt_module_get_duration_seconds(FModule) * FRate);
  return true;
}

std::uint64_t TBassMusic::Length() const {
  if (FPackage) return std::uint64_t(std::max(0, openmpt_module_get_num_orders(FModule)));
  return std::uint64_t(FLengthFrames) * 4;
}

bool TBassMusic::SetPosition(std::uint64_t pos) {
  if (FPackage) {
    // The low 16 bits are the order and the next 16 the row: 0x00200003 is order 3, row 32.
    const auto order = std::int32_t(pos & 0xFFFF), row = std::int32_t((pos >> 16) & 0xFFFF);
    if (order >= openmpt_module_get_num_orders(FModule)) return false;
    openmpt_module_set_position_order_row(FModule, order, row);
  } else {
    openmpt_module_set_position_seconds(FModule, double(pos / 4) / FRate);
  }
  return true;
}

std::uint64_t TBassMusic::SecondsToBytes(double seconds) const {
  return seconds <= 0 ? 0 : std::uint64_t(std::llround(seconds * FRate)) * 4;
}

void TBassMusic::SetRowSync(bass::SYNCPROC proc, void* user, bass::DWORD channel, bass::DWORD handle) {
  FSyncProc = proc;
  FSyncUser = user;
  FChannel = channel;
  FSyncHandle = handle;
  // Forgetting the last row makes the next GetData report the current one before it renders.
  FLastOrder = FLastRow = -1;
}

void TBassMusic::reportRow() {
  const std::int32_t order = openmpt_module_get_current_order(FModule), row = openmpt_module_get_current_row(FModule);
  // Several steps fall within one row; only the first of them reports it.
  if (order == FLastOrder && row == FLastRow) return;
  FLastOrder = order;
  FLastRow = row;
  FSyncProc(FSyncHandle, FChannel, bass::DWORD(order & 0xFFFF) | (bass::DWORD(row & 0xFFFF) << 16), FSyncUser);
}

std::int64_t TBassMusic::GetData(void* buffer, std::uint32_t length) {
  auto* out = static_cast<std::int16_t*>(buffer);
  const std::size_t frames = length / 4;
  if (!FSyncProc) {
    const std::size_t got = openmpt_module_read_interleaved_stereo(FModule, FRate, frames, out);
    return got == 0 && frames > 0 ? -1 : std::int64_t(got) * 4;
  }
  // At 44100 Hz this is 110 frames, about 2.5 ms. The floor of 16 keeps very low rates from giving
  // a step of zero.
  const std::size_t step = std::size_t(std::max(16, FRate / kSyncStepsPerSecond));
  std::size_t done = 0;
  if (FLastOrder < 0) reportRow();
  while (done < frames) {
    const std::size_t got = openmpt_module_read_interleaved_stereo(FModule, FRate, std::min(step, frames - done), out + done * 2);
    if (got == 0) break;
    done += got;
    reportRow();
  }
  // A short final read returns what it has; -1 follows on the next call.
  return done == 0 && frames > 0 ? -1 : std::int64_t(done) * 4;
}
