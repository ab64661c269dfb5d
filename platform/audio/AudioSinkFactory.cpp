/*
 * Creates sinks by name and picks the one to play through. OpenAudioSink builds a list of
 * candidates from the environment setting, opens them in turn and returns the first that succeeds;
 * when the list is empty or exhausted, the null sink takes over.
 */
#include <QLoggingCategory>
#include "platform/audio/AlsaAudioSink.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/PulseAudioSink.h"
#include "platform/audio/WavAudioSink.h"

Q_LOGGING_CATEGORY(lcAudioSink, "zuv.audio.sink", QtInfoMsg)

std::unique_ptr<TAudioSink> CreateAudioSink(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("pulse")) return std::make_unique<TPulseAudioSink>();
  if (n == QLatin1String("alsa")) return std::make_unique<TAlsaAudioSink>();
  if (n == QLatin1String("null")) return std::make_unique<TNullAudioSink>();
  if (n == QLatin1String("wav")) return std::make_unique<TWavAudioSink>();
  return nullptr;
}

std::unique_ptr<TAudioSink> OpenAudioSink(const TAudioFormat& fmt) {
  const QString wanted = qEnvironmentVariable("ZUV_AUDIO_SINK").trimmed().toLower();
  QStringList order;
  if (wanted.isEmpty()) {
    order = {QStringLiteral("pulse"), QStringLiteral("alsa")};
  } else if (CreateAudioSink(wanted)) {
    // The sink made by the test above only proves that the name is known and is dropped again
    // unopened.
    order = {wanted};
  } else {
    // The order stays empty here, so the loop below is skipped.
    qCWarning(lcAudioSink) << "unknown ZUV_AUDIO_SINK" << wanted << "- using the null sink";
  }
  for (const QString& name : order) {
    std::unique_ptr<TAudioSink> sink = CreateAudioSink(name);
    QString error;
    // A sink that fails to open is destroyed at the end of its pass, before the next one is tried.
    if (sink->Open(fmt, &error)) return sink;
    // Without the setting a missing sound server is normal (headless machines): no warning.
    if (!wanted.isEmpty()) qCWarning(lcAudioSink) << "audio sink" << name << "unavailable:" << error;
    else qCDebug(lcAudioSink) << "audio sink" << name << "unavailable:" << error;
  }
  auto sink = std::make_unique<TNullAudioSink>();
  QString error;
  if (!sink->Open(fmt, &error)) return nullptr;  // only an invalid format gets here
  return sink;
}
