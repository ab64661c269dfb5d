// The DVD bookmark of the disc that plays: the navigator's state, saved per disc and resumed;
// the disc's captions and the seek to a time of its title.
#include "player/session/DiscState.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include "foundation/files/NamedStreamFile.h"
#include "foundation/language/MessageTexts.h"
#include "platform/com/ComStream.h"
#include "platform/dshow/DvdInterfaces.h"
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

std::uint32_t IntToBCD(std::uint32_t value) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t byte = (value >> shift) & 0xFF;
    result |= ((byte / 10) << 4 | (byte % 10)) << shift;
  }
  return result;
}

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

void TPlaybackSession::LoadDVDState(const QString& FileName, bool ask) {
  if (!FDvdControl2 || !FDvdInfo2) return;
  ComPtr<IDvdState> state;
  if (FAILED(FDvdInfo2->GetState(state.GetAddressOf())) || !state) return;
  ULONGLONG disc = 0;
  if (FAILED(state->GetDiscID(&disc))) return;
  // Only the disc the bookmark was saved for resumes; a damaged file is no bookmark.
  const auto saved = ReadNamedStream(FileName, DiscStreamName(disc));
  if (!saved) return;
  if (ask && !(FView && FView->Confirm(PromptDVDContinuePlay))) return;
  auto persist = QueryAs<IPersistStream>(state.Get());
  ComPtr<IStream> stream;
  if (!persist || FAILED(CreateMemoryStream(saved->constData(), SIZE_T(saved->size()), stream.GetAddressOf()))) return;
  if (FAILED(persist->Load(stream.Get()))) return;
  RunDvdCommand([&](IDvdCmd** c) { return FDvdControl2->SetState(state.Get(), DVD_CMD_FLAG_None, c); });
}

void TPlaybackSession::DvdPlayAtTime(std::int64_t seconds) {
  DVD_HMSF_TIMECODE time{};
  time.bHours = BYTE(seconds / 3600 % 60), time.bMinutes = BYTE(seconds / 60 % 60), time.bSeconds = BYTE(seconds % 60);
  time.bFrames = 1;
  if (FDvdControl2) {
    RunDvdCommand([&](IDvdCmd** c) { return FDvdControl2->PlayAtTime(&time, DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block, c); });
  } else if (FDvdControl) {
    FDvdControl->TimeSearch(
        IntToBCD(std::uint32_t(time.bHours) << 24 | std::uint32_t(time.bMinutes) << 16 | std::uint32_t(time.bSeconds) << 8 | time.bFrames));
  }
}

void TPlaybackSession::ShowDvdCaptions() {
  if (auto line21 = QueryAs<IAMLine21Decoder>(CurrentLine21Decoder.Get())) line21->SetServiceState(AM_L21_CCSTATE_On);
  if (FDvdControl2) RunDvdCommand([&](IDvdCmd** c) { return FDvdControl2->SetSubpictureState(TRUE, DVD_CMD_FLAG_Block, c); });
  else if (FDvdControl) FDvdControl->SubpictureStreamChange(0, TRUE);
}
