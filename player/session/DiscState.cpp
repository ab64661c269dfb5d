// The DVD bookmark of the disc that plays: the navigator's state, saved per disc.
#include "player/session/DiscState.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include "foundation/files/NamedStreamFile.h"
#include "platform/com/ComStream.h"
#include "player/session/PlaybackSession.h"

namespace {

// Delphi's FloatToStr: 15 significant digits, an exponent as "E18" / "E-5".
QString FloatToStr(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  QString s = QString::number(v, 'g', 15);
  static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d+)"));
  const auto m = exponent.match(s);
  if (m.hasMatch())
    s.replace(m.capturedStart(), m.capturedLength(),
              QStringLiteral("E") + (m.captured(1) == QStringLiteral("-") ? QStringLiteral("-") : QString()) + m.captured(2));
  return s;
}

}  // namespace

QString DiscStreamName(ULONGLONG id) {
  double d = 0;
  std::memcpy(&d, &id, sizeof d);
  return FloatToStr(d);
}

bool TPlaybackSession::SaveDVDState(const QString& FileName) {
  if (!FDvdInfo2) return false;
  // A disc played to its end starts from its beginning the next time, not at its end.
  if (FDVDDomain == DVD_DOMAIN_Stop) return WriteNamedStreams(FileName, {});
  ComPtr<IDvdState> state;
  if (FAILED(FDvdInfo2->GetState(state.GetAddressOf())) || !state) return false;
  ULONGLONG disc = 0;
  if (FAILED(state->GetDiscID(&disc))) return false;
  auto persist = QueryAs<IPersistStream>(state.Get());
  ComPtr<IStream> stream;
  if (!persist || FAILED(CreateMemoryStream(nullptr, 0, stream.GetAddressOf()))) return false;
  if (FAILED(persist->Save(stream.Get(), TRUE))) return false;
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  QByteArray bytes(int(stat.cbSize.QuadPart), Qt::Uninitialized);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.isEmpty() && (FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)) || read != ULONG(bytes.size())))
    return false;
  // One disc only: the file is made anew at each save.
  return WriteNamedStreams(FileName, {{DiscStreamName(disc), bytes}});
}
