#include "outside/realengine/RealEnginePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include "outside/ffmedia/StreamDecoder.h"

namespace {

constexpr std::uint16_t kMaxBlock = 8192;
constexpr std::size_t kAheadPictures = 30;
constexpr std::int64_t kSilenceMs = 100;

// The host's answer to a login request, kept for the retry.
class TRmLogin final : public TComObject<TBCUnknown, IRMAAuthenticationManagerResponse> {
 public:
  HRESULT AuthenticationRequestDone(HRESULT result, const char* user, const char* password) override {
    Result = result;
    User = user ? user : "";
    Password = password ? password : "";
    return S_OK;
  }
  HRESULT Result = RMA_NOT_AUTHORIZED;
  std::string User, Password;
};

// "scheme://user:password@rest" from an address and a login.
std::string withLogin(const std::string& url, const std::string& user, const std::string& password) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  return url.substr(0, scheme + 3) + user + ':' + password + '@' + url.substr(scheme + 3);
}

}  // namespace

// ---- site user

HRESULT TRmSiteUser::AttachSite(IRMASite* site) {
  std::lock_guard lock(FLock);
  if (FSite) return E_UNEXPECTED;
  FSite = site;
  return S_OK;
}

HRESULT TRmSiteUser::DetachSite() {
  std::lock_guard lock(FLock);
  FSite = nullptr;
  return S_OK;
}

HRESULT TRmSiteUser::HandleEvent(PNxEvent* event) {
  if (!event || event->event != RMA_SURFACE_UPDATE || !event->param1) return E_NOTIMPL;
  auto* surface = static_cast<IRMAVideoSurface*>(event->param1);
  std::lock_guard lock(FLock);
  if (FPixels.empty()) return S_OK;
  PNxRect rect{0, 0, FInfo.biWidth, FInfo.biHeight};
  surface->Blt(FPixels.data(), &FInfo, rect, rect);
  event->handled = TRUE;
  return S_OK;
}

std::vector<std::uint8_t> TRmSiteUser::SetPicture(std::vector<std::uint8_t> pixels, int width, int height, bool i420) {
  std::lock_guard lock(FLock);
  std::swap(FPixels, pixels);
  FInfo = TRMABitmapInfoHeader{};
  FInfo.biSize = 40;
  FInfo.biWidth = width;
  FInfo.biHeight = height;
  FInfo.biPlanes = 1;
  FInfo.biBitCount = i420 ? 12 : 32;
  FInfo.biCompression = i420 ? MAKEFOURCC('I', '4', '2', '0') : 0;
  FInfo.biSizeImage = std::uint32_t(FPixels.size());
  return pixels;
}

// ---- player

TRmPlayer::TRmPlayer() = default;

TRmPlayer::~TRmPlayer() { Close(); }

void TRmPlayer::SetAudioDevice(IRMAAudioDevice* device) {
  std::lock_guard lock(FLock);
  FDevice = device;
}

void TRmPlayer::Close() {
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  if (FSite) FSite->DetachUser();
  FSite.Reset();
  FDevice.Reset();
  FContext.Reset();
  FAdvise.clear();
  FErrors.clear();
  close();
}

void TRmPlayer::close() {
  sws_freeContext(FScale);
  FScale = nullptr;
  swr_free(&FResample);
  avcodec_free_context(&FVideo);
  avcodec_free_context(&FAudio);
  avformat_close_input(&FFormat);
}

template <class F>
void TRmPlayer::advise(F f) {
  const auto sinks = FAdvise;
  for (const auto& s : sinks) f(s.Get());
}

void TRmPlayer::error(std::uint8_t severity, HRESULT code, const char* text) {
  const auto sinks = FErrors;
  for (const auto& s : sinks) s->ErrorOccurred(severity, std::uint32_t(code), 0, text, "");
}

bool TRmPlayer::open(const std::string& url) {
  std::string name = url.rfind("file:", 0) == 0 ? url.substr(5) : url;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rw_timeout", "15000000", 0);
  int r = avformat_open_input(&FFormat, name.c_str(), nullptr, &options);
  av_dict_free(&options);
  // A server that asks for a login gets the one the host's user gives.
  if (r == AVERROR_HTTP_UNAUTHORIZED) {
    ComPtr<IRMAAuthenticationManager> logins;
    if (FContext) FContext.As(logins);
    ComPtr<TRmLogin> login(new TRmLogin);
    if (!logins || FAILED(logins->HandleAuthenticationRequest(login.Get())) || FAILED(login->Result)) return false;
    r = avformat_open_input(&FFormat, withLogin(name, login->User, login->Password).c_str(), nullptr, nullptr);
  }
  if (r < 0 || avformat_find_stream_info(FFormat, nullptr) < 0) return false;
  FVideoStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (FVideoStream >= 0 && !(FVideo = OpenStreamDecoder(FFormat->streams[FVideoStream]))) FVideoStream = -1;
  if (FVideo && (FVideo->width <= 0 || FVideo->height <= 0 || FVideo->width > 8192 || FVideo->height > 8192)) {
    avcodec_free_context(&FVideo);
    FVideoStream = -1;
  }
  FAudioStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_AUDIO, -1, FVideoStream, nullptr, 0);
  if (FAudioStream >= 0 && !(FAudio = OpenStreamDecoder(FFormat->streams[FAudioStream]))) FAudioStream = -1;
  if (!FVideo && !FAudio) return false;
  if (FVideo) FWidth = FVideo->width, FHeight = FVideo->height;
  if (FAudio) {
    FRate = FAudio->sample_rate > 0 ? FAudio->sample_rate : 44100;
    FChannels = FAudio->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout out{};
    av_channel_layout_default(&out, FChannels);
    if (swr_alloc_set_opts2(&FResample, &out, AV_SAMPLE_FMT_S16, FRate, &FAudio->ch_layout, FAudio->sample_fmt, FAudio->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(FResample) < 0)
      return false;
  }
  FLive = FFormat->duration <= 0 || name.rfind("rtsp://", 0) == 0 || name.rfind("pnm://", 0) == 0;
  FLengthMs = FFormat->duration > 0 ? std::uint32_t(std::min<std::int64_t>(FFormat->duration / 1000, UINT32_MAX)) : 0;
  return true;
}

HRESULT TRmPlayer::OpenURL(const char* url) {
  if (!url) return E_POINTER;
  // A clip opened again (to play once more after its end) starts over.
  if (FFormat) {
    Stop();
    close();
    std::lock_guard lock(FLock);
    FPictures.clear();
    FPending.clear();
    FWrittenMs = FBaseMs = FLastPictureMs = 0;
    FSyncMs = 0;
    FEnd = FSeekPending = false;
  }
  if (!open(url)) {
    close();
    error(2, E_FAIL, "The clip cannot be opened.");
    return E_FAIL;
  }
  advise([&](IRMAClientAdviseSink* s) {
    s->OnPresentationOpened();
    s->OnPosLength(0, FLengthMs);
  });
  return S_OK;
}

HRESULT TRmPlayer::Begin() {
  if (!FFormat) return E_UNEXPECTED;
  // The device opens and the site is asked for on the first start.
  if (!FDeviceOpen && FDevice) {
    const TRMAAudioFormat format{std::uint16_t(FChannels), 16, std::uint32_t(FRate), kMaxBlock};
    if (SUCCEEDED(FDevice->Open(&format, this))) FDeviceOpen = true;
  }
  if (FVideo && !FSiteAsked) {
    FSiteAsked = true;
    ComPtr<IRMASiteSupplier> supplier;
    if (FContext && SUCCEEDED(FContext.As(supplier))) {
      ComPtr<IRMAValues> properties(new TRmValues);
      properties->SetPropertyCString("name", RmText("RealVideo").Get());
      supplier->SitesNeeded(1, properties.Get());
    }
  }
  {
    std::lock_guard lock(FLock);
    FRunning = true;
    FQuit = false;
    if (!FThread.joinable()) FThread = std::thread([this] { run(); });
  }
  FWake.notify_all();
  advise([&](IRMAClientAdviseSink* s) { s->OnBegin(GetCurrentPlayTime()); });
  return S_OK;
}

HRESULT TRmPlayer::Pause() {
  {
    std::lock_guard lock(FLock);
    FRunning = false;
  }
  advise([&](IRMAClientAdviseSink* s) { s->OnPause(GetCurrentPlayTime()); });
  return S_OK;
}

HRESULT TRmPlayer::Stop() {
  {
    std::lock_guard lock(FLock);
    FRunning = false;
    FQuit = true;
  }
  FWake.notify_all();
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  advise([](IRMAClientAdviseSink* s) { s->OnStop(); });
  return S_OK;
}

HRESULT TRmPlayer::Seek(std::uint32_t ms) {
  const std::uint32_t old = GetCurrentPlayTime();
  advise([&](IRMAClientAdviseSink* s) { s->OnPreSeek(old, ms); });
  {
    std::lock_guard lock(FLock);
    FSeekPending = true;
    FSeekMs = ms;
    FPictures.clear();
    // The device's time starts again from 0 at the new place.
    FWrittenMs = FBaseMs = ms;
    FSyncMs = 0;
    FEnd = false;
  }
  FWake.notify_all();
  advise([&](IRMAClientAdviseSink* s) { s->OnPostSeek(old, ms); });
  return S_OK;
}

BOOL TRmPlayer::IsDone() {
  std::lock_guard lock(FLock);
  // Done once every picture is drawn and the device has played up to the pushdown's end.
  return FEnd && FPictures.empty() && !FSeekPending && clockMs() + FPushdown >= FWrittenMs;
}

BOOL TRmPlayer::IsLive() { return FLive; }

std::uint32_t TRmPlayer::GetCurrentPlayTime() {
  std::lock_guard lock(FLock);
  return std::uint32_t(clockMs());
}

HRESULT TRmPlayer::SetClientContext(IUnknown* context) {
  FContext = context;
  return S_OK;
}

HRESULT TRmPlayer::AddAdviseSink(IRMAClientAdviseSink* sink) {
  if (!sink) return E_POINTER;
  FAdvise.emplace_back(sink);
  return S_OK;
}

HRESULT TRmPlayer::RemoveAdviseSink(IRMAClientAdviseSink* sink) {
  std::erase_if(FAdvise, [&](const auto& s) { return s.Get() == sink; });
  return S_OK;
}

HRESULT TRmPlayer::SetAudioPushdown(std::uint32_t ms) {
  std::lock_guard lock(FLock);
  FPushdown = std::clamp<std::uint32_t>(ms, 50, 5000);
  return S_OK;
}

HRESULT TRmPlayer::AddErrorSink(IRMAErrorSink* sink, std::uint8_t, std::uint8_t) {
  if (!sink) return E_POINTER;
  FErrors.emplace_back(sink);
  return S_OK;
}

HRESULT TRmPlayer::RemoveErrorSink(IRMAErrorSink* sink) {
  std::erase_if(FErrors, [&](const auto& s) { return s.Get() == sink; });
  return S_OK;
}

HRESULT TRmPlayer::AddSite(IRMASite* site) {
  if (!site) return E_POINTER;
  if (FSite) return E_UNEXPECTED;
  if (HRESULT hr = site->AttachUser(FUser.Get()); FAILED(hr)) return hr;
  FSite = site;
  return S_OK;
}

HRESULT TRmPlayer::RemoveSite(IRMASite* site) {
  if (!site || site != FSite.Get()) return E_INVALIDARG;
  site->DetachUser();
  FSite.Reset();
  return S_OK;
}

HRESULT TRmPlayer::CreateInstance(REFCLSID clsid, void** object) {
  if (clsid == IRMAValues::iid) return CreateComObject<TRmValues>(IRMAValues::iid, object);
  if (clsid == IRMABuffer::iid) return CreateComObject<TRmBuffer>(IRMABuffer::iid, object);
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TRmPlayer::OnTimeSync(std::uint32_t ms) {
  FSyncMs = ms;
  FWake.notify_all();
  return S_OK;
}

void TRmPlayer::writeBlock(std::vector<std::uint8_t> bytes) {
  const std::int64_t bytesPerSecond = std::int64_t(FRate) * FChannels * 2;
  ComPtr<IRMABuffer> buffer(new TRmBuffer(std::move(bytes)));
  TRMAAudioData data{buffer.Get(), 0, 0};
  {
    // A seek may move the written mark meanwhile; block times count, as the device's time does,
    // from the last start or seek.
    std::lock_guard lock(FLock);
    data.ulAudioTime = std::uint32_t(std::max<std::int64_t>(FWrittenMs - FBaseMs, 0));
    FWrittenMs += std::int64_t(buffer->GetSize()) * 1000 / bytesPerSecond;
  }
  if (FDevice) FDevice->Write(&data);
}

void TRmPlayer::writeSound(AVFrame* frame) {
  const int room = swr_get_out_samples(FResample, frame ? frame->nb_samples : 0);
  if (room <= 0) return;
  std::vector<std::uint8_t> out(std::size_t(room) * FChannels * 2);
  std::uint8_t* planes[] = {out.data()};
  const int got = swr_convert(FResample, planes, room, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                              frame ? frame->nb_samples : 0);
  if (got <= 0) return;
  FPending.insert(FPending.end(), out.begin(), out.begin() + std::ptrdiff_t(got) * FChannels * 2);
  // Whole blocks go now; the rest waits for the next frame (or the end).
  while (FPending.size() >= kMaxBlock || (!frame && !FPending.empty())) {
    const std::size_t n = std::min<std::size_t>(FPending.size(), kMaxBlock);
    writeBlock(std::vector<std::uint8_t>(FPending.begin(), FPending.begin() + std::ptrdiff_t(n)));
    FPending.erase(FPending.begin(), FPending.begin() + std::ptrdiff_t(n));
  }
}

void TRmPlayer::queuePicture(AVFrame* frame) {
  TPicture p;
  {
    std::lock_guard lock(FLock);
    if (!FSpare.empty()) {
      p.Pixels = std::move(FSpare.back());
      FSpare.pop_back();
    }
  }
  const std::int64_t ts = frame->best_effort_timestamp;
  p.Ms = ts == AV_NOPTS_VALUE ? FLastPictureMs : StreamMs(ts, FFormat->streams[FVideoStream]->time_base);
  FLastPictureMs = p.Ms;
  // 4:2:0 pictures of the clip's size go to the site as they are decoded (I420, packed planes).
  p.I420 = (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) && frame->width == FWidth &&
           frame->height == FHeight && FWidth % 2 == 0 && FHeight % 2 == 0;
  if (p.I420) {
    const std::size_t luma = std::size_t(FWidth) * FHeight, chroma = luma / 4;
    p.Pixels.resize(luma + 2 * chroma);
    std::uint8_t* to = p.Pixels.data();
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane ? FWidth / 2 : FWidth, h = plane ? FHeight / 2 : FHeight;
      for (int y = 0; y < h; ++y, to += w) std::memcpy(to, frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane], std::size_t(w));
    }
  } else {
    FScale = sws_getCachedContext(FScale, frame->width, frame->height, AVPixelFormat(frame->format), FWidth, FHeight, AV_PIX_FMT_BGRA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!FScale) return;
    p.Pixels.resize(std::size_t(FWidth) * FHeight * 4);
    // Bottom-up rows, as a positive-height RGB picture is laid out.
    std::uint8_t* last[] = {p.Pixels.data() + std::size_t(FHeight - 1) * FWidth * 4};
    const int stride[] = {-FWidth * 4};
    sws_scale(FScale, frame->data, frame->linesize, 0, frame->height, last, stride);
  }
  std::lock_guard lock(FLock);
  FPictures.push_back(std::move(p));
}

bool TRmPlayer::feed() {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const int r = av_read_frame(FFormat, packet);
  const bool more = r >= 0;
  AVCodecContext* c = !more ? nullptr : packet->stream_index == FVideoStream ? FVideo : packet->stream_index == FAudioStream ? FAudio : nullptr;
  auto drain = [&](AVCodecContext* d) {
    while (avcodec_receive_frame(d, frame) >= 0) {
      if (d == FVideo) queuePicture(frame);
      else writeSound(frame);
      av_frame_unref(frame);
    }
  };
  if (c && avcodec_send_packet(c, packet) >= 0) drain(c);
  if (!more) {
    for (AVCodecContext* d : {FVideo, FAudio})
      if (d && avcodec_send_packet(d, nullptr) >= 0) drain(d);
    if (FAudio) writeSound(nullptr);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  return more;
}

void TRmPlayer::run() {
  std::unique_lock lock(FLock);
  while (!FQuit) {
    if (FSeekPending) {
      FSeekPending = false;
      const std::int64_t target = std::int64_t(FSeekMs) * 1000;
      lock.unlock();
      // The sound short of a block is the decoding thread's own: it goes here, not in Seek.
      FPending.clear();
      avformat_seek_file(FFormat, -1, INT64_MIN, target, target, 0);
      for (AVCodecContext* d : {FVideo, FAudio})
        if (d) avcodec_flush_buffers(d);
      if (FResample) swr_init(FResample);
      lock.lock();
      continue;
    }
    if (!FRunning) {
      FWake.wait_for(lock, std::chrono::milliseconds(10));
      continue;
    }
    // The picture that is due is drawn; at the end, once the device has nearly all the sound, the
    // last pictures go too (a device's time stops at its last block).
    const bool ending = FEnd && clockMs() + FPushdown >= FWrittenMs;
    if (!FPictures.empty() && (FPictures.front().Ms <= clockMs() || (ending && FPictures.front().Ms <= FWrittenMs))) {
      TPicture p = std::move(FPictures.front());
      FPictures.pop_front();
      ComPtr<IRMASite> site = FSite;
      lock.unlock();
      std::vector<std::uint8_t> drawn = FUser->SetPicture(std::move(p.Pixels), FWidth, FHeight, p.I420);
      if (site) {
        site->DamageRect(PNxRect{0, 0, FWidth, FHeight});
        site->ForceRedraw();
      }
      lock.lock();
      if (FSpare.size() < 4) FSpare.push_back(std::move(drawn));
      continue;
    }
    const bool soundWanted = FWrittenMs < clockMs() + FPushdown;
    const bool picturesWanted = FVideo && FPictures.size() < kAheadPictures && FWrittenMs < clockMs() + 4 * FPushdown;
    if (!FEnd && ((FAudio && soundWanted) || picturesWanted)) {
      lock.unlock();
      const bool more = feed();
      lock.lock();
      if (!more) FEnd = true;
      continue;
    }
    // Without sound (or past its end) silence keeps the device's time running to the last picture.
    if (soundWanted && (!FAudio || FEnd) && FDevice && FWrittenMs < (FPictures.empty() ? FLastPictureMs : FPictures.back().Ms)) {
      const std::size_t bytes = std::size_t(FRate * FChannels * 2 * kSilenceMs / 1000) & ~std::size_t(3);
      lock.unlock();
      writeBlock(std::vector<std::uint8_t>(bytes, 0));
      lock.lock();
      continue;
    }
    FWake.wait_for(lock, std::chrono::milliseconds(5));
  }
}
