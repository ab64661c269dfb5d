// ltcgen: linear time code as the player makes it.
//   ltcgen --wav FILE [--start HH:MM:SS] [--seconds N] [--flavour fr24|fr25|fr29ndf|fr29df|fr30]
//          [--rate R] [--channels 1|2] [--amplify A]
//   ltcgen --play [--cycle SECONDS] [--files] ...   through the sound output (ZUV_AUDIO_SINK), in
//          segments of the cycle (10 s by default); --files plays them as WAVE files
#include <QCoreApplication>
#include <cstdio>
#include "audio/timecode/LtcGenerator.h"
#include "audio/timecode/LtcPlayer.h"

// Parses the options first, then takes one of two ways: --wav writes a file through TLTCGen,
// --play sounds the code through TLTCPlayer. The exit code is 2 for a bad command line, 1 when
// writing or starting playback fails and 0 otherwise.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString wav, start = QStringLiteral("00:00:00");
  bool play = false, files = false;
  int seconds = 10, rate = 44100, channels = 1, cycle = 10;
  double amplify = 0.7;
  TFlavor flavor = fr25;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // An option with a value matches only if another argument follows it, so a trailing "--wav"
    // ends in the unknown argument branch instead of reading past the list.
    const bool more = i + 1 < args.size();
    if (a == QLatin1String("--wav") && more) wav = args[++i];
    else if (a == QLatin1String("--play")) play = true;
    else if (a == QLatin1String("--files")) files = true;
    else if (a == QLatin1String("--start") && more) start = args[++i];
    else if (a == QLatin1String("--seconds") && more) seconds = args[++i].toInt();
    else if (a == QLatin1String("--rate") && more) rate = args[++i].toInt();
    else if (a == QLatin1String("--channels") && more) channels = args[++i].toInt();
    else if (a == QLatin1String("--cycle") && more) cycle = args[++i].toInt();
    else if (a == QLatin1String("--amplify") && more) amplify = args[++i].toDouble();
    else if (a == QLatin1String("--flavour") && more) {
      const QString f = args[++i];
      // The position found here is cast straight to TFlavor, so the names must stand in the
      // enumeration's order.
      const char* const names[] = {"fr24", "fr25", "fr29ndf", "fr29df", "fr30"};
      int found = -1;
      for (int k = 0; k < 5; ++k)
        if (f == QLatin1String(names[k])) found = k;
      if (found < 0) {
        std::fprintf(stderr, "ltcgen: unknown flavour %s\n", qPrintable(f));
        return 2;
      }
      flavor = TFlavor(found);
    } else {
      std::fprintf(stderr, "ltcgen: unknown argument %s\n", qPrintable(a));
      return 2;
    }
  }
  // True when neither or both of --wav and --play are given: with neither, both sides are true;
  // with both, both are false. Exactly one passes.
  if (wav.isEmpty() == !play) {
    std::fprintf(stderr, "usage: ltcgen (--wav FILE | --play [--cycle S] [--files]) [--start HH:MM:SS] [--seconds N] "
                         "[--flavour fr24|fr25|fr29ndf|fr29df|fr30] [--rate R] [--channels 1|2] [--amplify A]\n");
    return 2;
  }
  if (!wav.isEmpty()) {
    TLTCGen generator;
    if (!generator.TimeCodeGenerate(wav, start, seconds, amplify, flavor, rate, 16, channels)) {
      std::fprintf(stderr, "ltcgen: cannot write %s\n", qPrintable(wav));
      return 1;
    }
    return 0;
  }
  TLTCPlayer player;
  // Both calls take the same arguments; when either returns false, LastError is printed as the
  // reason.
  const bool started = files ? player.CycleTimeCodeGenerate(start, seconds, cycle, channels, 16, rate, flavor, amplify)
                             : player.PlayTimeCodeGenerate(start, seconds, cycle, channels, 16, rate, flavor, amplify);
  if (!started) {
    std::fprintf(stderr, "ltcgen: %s\n", qPrintable(player.LastError));
    return 1;
  }
  // The player is local to main, so the tool waits for the end of playback before it stops the
  // player and returns.
  player.WaitUntilPlayed();
  player.TimecodePlayStop();
  return 0;
}
