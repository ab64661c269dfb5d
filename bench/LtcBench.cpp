// One hour of 25-fps time code at 48 kHz made by the generator beside libltc's encoder making the
// same hour (CPU time; target: at least as fast).
//   build/bin/zuv_bench_ltc [minutes]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ltc.h>
#include <vector>
#include "audio/timecode/LtcGenerator.h"

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
  TLTCGen g;
  g.Init(TimeCodeFromText(QStringLiteral("00:00:00")), 48000, 1, 25, false, 0.7, false);
  // Init stays outside the timed span, as creating the encoder does below, so both figures cover
  // only the making of samples.
  const std::clock_t c0 = std::clock();
  std::size_t samples = 0;
  const std::uint64_t perMinute = 25 * 60;
  // A minute is asked for at a time by its first frame: m = 2 starts at frame 3000 and runs 1500
  // frames. Only the sizes are added up.
  for (int m = 0; m < minutes; ++m) samples += g.GenerateFrames(std::uint64_t(m) * perMinute, perMinute).size();
  const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  LTCEncoder* e = ltc_encoder_create(48000, 25, LTC_TV_625_50, 0);
  SMPTETimecode t{};
  ltc_encoder_set_timecode(e, &t);
  // The copy below takes no length, so the buffer must have the size the encoder reports.
  std::vector<ltcsnd_sample_t> buffer(std::size_t(ltc_encoder_get_buffersize(e)));
  std::size_t theirs = 0;
  const std::clock_t c1 = std::clock();
  for (std::uint64_t k = 0; k < std::uint64_t(minutes) * perMinute; ++k) {
    ltc_encoder_encode_frame(e);
    // Copying also empties the encoder's buffer for the next frame.
    theirs += std::size_t(ltc_encoder_copy_buffer(e, buffer.data()));
    ltc_encoder_inc_timecode(e);
  }
  const double libltc = double(std::clock() - c1) / CLOCKS_PER_SEC;
  ltc_encoder_free(e);
  // The floor of 1e-9 keeps the ratio's divisor above zero when libltc's run is too short for the
  // clock.
  std::printf("%d min of 25-fps LTC at 48 kHz: ours %zu samples in %.2f s cpu, libltc %zu in %.2f s; ratio %.2f (target <= 1)\n",
              minutes, samples, cpu, theirs, libltc, cpu / std::max(libltc, 1e-9));
  return 0;
}
