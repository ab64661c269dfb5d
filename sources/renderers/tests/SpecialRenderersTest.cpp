// What the null outputs, the sinks and the closed-caption renderer accept, and the picture
// queries of the video sink.
#include <gtest/gtest.h>

#include <memory>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/renderers/CCRenderer.h"
#include "sources/renderers/NullRenderers.h"

namespace {

// Everything but the two ids stays zero, so the type has no format block. The table test passes
// such types as they are; the sink test adds its own picture headers.
AM_MEDIA_TYPE type(const GUID& major, const GUID& sub) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = major;
  mt.subtype = sub;
  return mt;
}

// Takes one reference at once and gives it back in the deleter, so the object's life ends through
// its reference count and not through a plain delete by unique_ptr.
template <class T>
std::unique_ptr<T, void (*)(T*)> make() {
  HRESULT hr = S_OK;
  T* r = new T(GUID_NULL, "Null", nullptr, &hr);
  r->NonDelegatingAddRef();
  return {r, [](T* p) { p->NonDelegatingRelease(); }};
}

TEST(SpecialRenderers, NullOutputsAcceptTheirTypes) {
  auto video = make<TNullVideoRenderer>();
  auto uvideo = make<TNullUVideoRenderer>();
  auto audio = make<TNullAudioRenderer>();
  auto uaudio = make<TNullUAudioRenderer>();
  // Each row holds a type and the four expected answers, in the order of the renderers created
  // above. The H264 row, for example, passes the general video output alone.
  const struct {
    AM_MEDIA_TYPE mt;
    HRESULT video, uvideo, audio, uaudio;
  } cases[] = {
      {type(MEDIATYPE_Video, MEDIASUBTYPE_YV12), S_OK, S_OK, E_FAIL, E_FAIL},
      {type(MEDIATYPE_Video, FourCCGuid("H264")), S_OK, E_FAIL, E_FAIL, E_FAIL},
      // MPEG-2 video under any major type; the uncompressed renderer refuses it.
      {type(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_MPEG2_VIDEO), S_OK, E_FAIL, E_FAIL, E_FAIL},
      {type(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3), E_FAIL, E_FAIL, S_OK, E_FAIL},
      {type(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_DOLBY_AC3), E_FAIL, E_FAIL, S_OK, E_FAIL},
      {type(MEDIATYPE_Audio, FourCCGuid(0x92)), E_FAIL, E_FAIL, S_OK, S_OK},
      {type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM), E_FAIL, E_FAIL, S_OK, S_OK},
      {type(MEDIATYPE_Midi, GUID_NULL), E_FAIL, E_FAIL, S_OK, E_FAIL},
  };
  for (const auto& k : cases) {
    // Names the subtype when a check in the loop fails. Two rows share the AC3 subtype, so there
    // the major type has to be looked up in the table.
    SCOPED_TRACE(GuidToString(k.mt.subtype).toStdString());
    EXPECT_EQ(video->CheckMediaType(&k.mt), k.video);
    EXPECT_EQ(uvideo->CheckMediaType(&k.mt), k.uvideo);
    EXPECT_EQ(audio->CheckMediaType(&k.mt), k.audio);
    EXPECT_EQ(uaudio->CheckMediaType(&k.mt), k.uaudio);
  }
  EXPECT_EQ(video->DoRenderSample(nullptr), S_OK);
}

// The order of the steps matters, because the sink remembers the type it accepted last: the size
// query must fail first, then follow the first header, then the second.
TEST(SpecialRenderers, TheVideoSinkAnswersTheLastAcceptedPicture) {
  auto sink = make<TMyVideoRenderer>();
  LONG w = 0, h = 0, x = 0, y = 0;
  REFTIME avg = 0;
  EXPECT_EQ(sink->GetVideoSize(&w, &h), E_FAIL);
  VIDEOINFOHEADER2 v2{};
  v2.bmiHeader.biWidth = 1920;
  v2.bmiHeader.biHeight = 1080;
  // In units of 100 ns this is 40 ms a picture, or 25 pictures a second. The query below returns
  // the same number, not converted to seconds.
  v2.AvgTimePerFrame = 400000;
  v2.dwPictAspectRatioX = 16;
  v2.dwPictAspectRatioY = 9;
  AM_MEDIA_TYPE mt = type(MEDIATYPE_Video, MEDIASUBTYPE_YV12);
  mt.formattype = FORMAT_VideoInfo2;
  mt.cbFormat = sizeof(v2);
  // The type only borrows the local header, so v2 must outlive the check and the block must not be
  // freed through mt.
  mt.pbFormat = reinterpret_cast<BYTE*>(&v2);
  ASSERT_EQ(sink->CheckMediaType(&mt), S_OK);
  EXPECT_EQ(sink->GetVideoSize(&w, &h), S_OK);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(sink->GetPreferredAspectRatio(&x, &y), S_OK);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 9);
  EXPECT_EQ(sink->get_AvgTimePerFrame(&avg), S_OK);
  EXPECT_EQ(avg, 400000.0);
  // A later plain header clears the aspect ratio; a top-down picture fails the height.
  VIDEOINFOHEADER v1{};
  v1.bmiHeader.biWidth = 640;
  v1.bmiHeader.biHeight = -480;
  AM_MEDIA_TYPE mt1 = type(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  mt1.formattype = FORMAT_VideoInfo;
  mt1.cbFormat = sizeof(v1);
  mt1.pbFormat = reinterpret_cast<BYTE*>(&v1);
  ASSERT_EQ(sink->CheckMediaType(&mt1), S_OK);
  EXPECT_EQ(sink->GetPreferredAspectRatio(&x, &y), E_FAIL);
  EXPECT_EQ(sink->get_VideoWidth(&w), S_OK);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(sink->get_VideoHeight(&h), E_FAIL);
  const AM_MEDIA_TYPE nv12 = type(MEDIATYPE_Video, FourCCGuid("NV12"));
  EXPECT_EQ(sink->CheckMediaType(&nv12), VFW_E_TYPE_NOT_ACCEPTED);
  // IDispatch reserves the interface id argument and expects GUID_NULL there, so a real id has to
  // be refused.
  EXPECT_EQ(sink->Invoke(0, IBasicVideo::iid, 0, 0, nullptr, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
  // Unlike the null video output above, which answers S_OK, the sink reports a missing sample.
  EXPECT_EQ(sink->DoRenderSample(nullptr), E_POINTER);
}

TEST(SpecialRenderers, TheCaptionRendererTakesLine21Only) {
  auto* f = new TCCRendererFilter(QStringLiteral("Zuv CC Renderer"), nullptr);
  f->NonDelegatingAddRef();
  EXPECT_EQ(f->GetPinCount(), 1);
  ASSERT_NE(f->GetPin(0), nullptr);
  EXPECT_EQ(f->GetPin(1), nullptr);
  auto* pin = static_cast<TCCRendererInputPin*>(f->GetPin(0));
  const AM_MEDIA_TYPE gop = type(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_GOPPacket);
  const AM_MEDIA_TYPE pairs = type(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_BytePair);
  // A caption subtype under the video major type: the pin must look at both ids to refuse it.
  const AM_MEDIA_TYPE video = type(MEDIATYPE_Video, MEDIASUBTYPE_Line21_GOPPacket);
  EXPECT_EQ(pin->CheckMediaType(&gop), S_OK);
  EXPECT_EQ(pin->CheckMediaType(&pairs), S_OK);
  EXPECT_EQ(pin->CheckMediaType(&video), E_FAIL);
  // Unconnected (no GOP type): a sample is dropped without complaint.
  EXPECT_EQ(pin->Receive(nullptr), S_OK);
  f->NonDelegatingRelease();
}

}  // namespace
