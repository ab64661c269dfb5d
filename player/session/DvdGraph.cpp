// A DVD's graph through the navigator, with the user's DVD options: the control and information
// interfaces and the default languages.
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/builder/DVDGraphBuilder.h"
#include "pipeline/policy/GraphPolicy.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "player/session/DvdOptions.h"
#include "player/session/PlaybackSession.h"

namespace {

// Asks the builder for an interface by the iid of the type. The result is null when there is no
// builder or nothing offers the interface, so callers test the pointer and no result code.
template <class I>
ComPtr<I> findInterface(const PCustomGraphBuilder& builder) {
  ComPtr<I> out;
  if (builder) builder->FindInterface(I::iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
  return out;
}

}  // namespace

// When the option area cannot be opened, the defaults of TDvdOptions itself apply, not the ones
// passed below.
TDvdOptions ReadDvdOptions() {
  TDvdOptions o;
  TOptionAreaKey key;
  if (!key.Open(true)) return o;
  o.usingPath = key.Integer(QStringLiteral("DVDUsingPath"), 0);
  o.pathName = key.String(QStringLiteral("DVDPathName"), QString());
  o.navigator = key.Integer(QStringLiteral("DVDNavigator"), 0);
  // OpenDVDDevice resumes the saved place for a value above 0 and asks the user first when it is
  // 2, so the default of 1 resumes without asking.
  o.continuePlay = key.Integer(QStringLiteral("DVDContinuePlay"), 1);
  o.menuLang = key.Integer(QStringLiteral("DVDMenuLang"), 0);
  o.audioLang = key.Integer(QStringLiteral("DVDAudioLang"), 0);
  o.subtitleLang = key.Integer(QStringLiteral("DVDSubtitleLang"), 0);
  o.notuseVidTrans = key.Bool(QStringLiteral("DVDNotuseVidTrans"), false);
  o.notuseAudTrans = key.Bool(QStringLiteral("DVDNotuseAudTrans"), false);
  o.showCaption = key.Bool(QStringLiteral("DVDShowCaption"), false);
  return o;
}

bool TPlaybackSession::BuildDvdGraph(const QString& name, const TDvdOptions& o, QString& failure, int& failureCode) {
  FOpenDVDDevice = true;
  FDVDNotuseVidTrans = o.notuseVidTrans;
  FDVDNotuseAudTrans = o.notuseAudTrans;
  HRESULT hr = E_FAIL;
  PCustomGraphBuilder builder = BuildMediaGraph(true, false, false, FMediaGraphBuilder.Get(), 0, 0, name, hr, false);
  auto* dvd = dynamic_cast<TDVDGraphBuilder*>(builder.get());
  QString path;
  // A builder of another kind, or none, counts as a failed rendering and ends in DVDRenderFail
  // with code 6.
  hr = dvd ? dvd->Render(name, path, o.navigator) : E_FAIL;
  // The builder holds interfaces of the graph's filters: it goes before the graph does.
  auto fail = [&](const QString& text, int code) {
    builder.reset();
    failure = text;
    failureCode = code;
    return false;
  };
  // The specific results are tested before the general FAILED, which would otherwise turn codes 4
  // and 5 into 6. They also return before the dead ends are reported.
  if (hr == VFW_E_DVD_RENDERFAIL) return fail(DVDRenderFail, 6);
  if (hr == VFW_E_DVD_DECNOTENOUGH) return fail(DontExistDecode, 4);
  if (hr == E_INVALIDARG) return fail(InvalidCommand, 5);
  // Dead ends are reported on success as well, since a disc can play with some of its streams
  // unrendered.
  if (builder && builder->GetDeadEndCount() > 0 && FView) FView->ReportDeadEnds(builder.get(), hr, FCurrentMediaFile);
  if (FAILED(hr)) return fail(DVDRenderFail, 6);

  FDvdControl = findInterface<IDvdControl>(builder);
  FDvdInfo = findInterface<IDvdInfo>(builder);
  // Assigned only when found, so a missing caption decoder leaves the earlier value in place and
  // does not fail the open.
  if (auto line21 = findInterface<IAMLine21Decoder>(builder)) CurrentLine21Decoder = line21;
  FDvdControl2 = findInterface<IDvdControl2>(builder);
  FDvdInfo2 = findInterface<IDvdInfo2>(builder);
  // One generation of each interface is enough. DvdPlayAtTime and ShowDvdCaptions use the newer
  // control when present and fall back to the older one.
  if (!FDvdControl && !FDvdControl2) return fail(DontGetDVDControl, 7);
  if (!FDvdInfo && !FDvdInfo2) return fail(DontGetDVDInfo, 8);
  if (FDvdControl2) {
    // Keeps the position when playback stops; by default the navigator resets to the beginning.
    FDvdControl2->SetOption(DVD_ResetOnStop, FALSE);
    FDvdControl2->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
    // The language options are Windows locale identifiers, such as 1033 for US English. 0 makes no
    // call and leaves the navigator's own default. They are set here, before OpenDVDDevice runs
    // the graph.
    if (o.menuLang > 0) FDvdControl2->SelectDefaultMenuLanguage(LCID(o.menuLang));
    if (o.audioLang > 0) FDvdControl2->SelectDefaultAudioLanguage(LCID(o.audioLang), DVD_AUD_EXT_NotSpecified);
    if (o.subtitleLang > 0) FDvdControl2->SelectDefaultSubpictureLanguage(LCID(o.subtitleLang), DVD_SP_EXT_NotSpecified);
  }
  return true;
}
