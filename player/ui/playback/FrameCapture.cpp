// Still pictures of the video: the next picture the decoder delivers, saved to a file the user
// names, to the capture folder at once, or put on the clipboard, at the picture's own size or at
// the size it is shown at. The picture is taken on the streaming thread and finished on the
// window's.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>
#include "codecs/video/FFVideoCodec.h"
#include "controls/dialogs/BrFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"
#include "platform/vcl/OpenDialog.h"
#include "player/MainForm.h"

namespace {

// The delivered picture as RGB, cut to the decoded size.
QImage pictureOf(const TFFVideoCodec& codec) {
  const TYV12Image& img = codec.FTempImg;
  const int stride = img.Width, rows = img.Height, chromaStride = codec.FTempChromaStride;
  if (!img.y_plain || !img.u_plain || !img.v_plain || stride < 2 || rows < 2 || chromaStride < stride / 2) return {};
  const std::size_t luma = std::size_t(stride) * std::size_t(rows), cw = std::size_t(stride / 2),
                    ch = std::size_t((rows + 1) / 2);
  std::vector<std::uint8_t> frame(luma + 2 * cw * ch);
  std::copy_n(img.y_plain, luma, frame.data());
  std::uint8_t* v = frame.data() + luma;
  std::uint8_t* u = v + cw * ch;
  for (std::size_t y = 0; y < ch; ++y) {
    std::copy_n(img.v_plain + y * std::size_t(chromaStride), cw, v + y * cw);
    std::copy_n(img.u_plain + y * std::size_t(chromaStride), cw, u + y * cw);
  }
  TVideoFrameFormat fmt;
  fmt.subtype = MEDIASUBTYPE_YV12;
  fmt.width = stride;
  fmt.height = rows;
  fmt.stride = stride;
  const QImage rgb = ConvertVideoFrame(fmt, frame.data(), frame.size());
  if (rgb.isNull()) return {};
  const int w = codec.FAVIdx > 0 ? std::min(codec.FAVIdx, stride) : stride;
  const int h = codec.FAVIdy > 0 ? std::min(codec.FAVIdy, rows) : rows;
  return rgb.copy(0, 0, w, h);
}

QString formatExtension(int format) {
  switch (format) {
    case 0: return QStringLiteral("bmp");
    case 2: return QStringLiteral("png");
    default: return QStringLiteral("jpg");
  }
}

}  // namespace

bool TMainForm::CaptureFrame(int tag) {
  if (FFrameCaptureTag != 0) return false;  // one capture at a time
  TFFVideoCodec* codec = FSession.GetZuvVideoCodec();
  if (!codec || !FSession.FMediaControl) return false;
  FFrameCaptureTag = tag;
  auto taken = std::make_shared<std::atomic<bool>>(false);
  codec->SetMainCaptureCallBack([this, taken](TFFVideoCodec* c) {
    if (taken->exchange(true)) return;
    QImage picture = pictureOf(*c);
    QMetaObject::invokeMethod(this, [this, picture = std::move(picture)] { FinishFrameCapture(picture); },
                              Qt::QueuedConnection);
  });
  FFrameCaptureCodec = codec;
  // A paused or stopped graph delivers nothing more: the picture at the position is decoded
  // again (a seek to the position it stands on, which the seek commands would skip).
  if (FSession.IsPausedStop() && FSession.FMediaSeeking) {
    LONGLONG at = 0;
    if (SUCCEEDED(FSession.FMediaSeeking->GetCurrentPosition(&at)))
      FSession.FMediaSeeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  }
  // Nothing delivered (a still graph, another decoder's pictures): the capture ends unmade.
  QTimer::singleShot(3000, this, [this, taken] {
    if (!taken->exchange(true)) FinishFrameCapture(QImage());
  });
  return true;
}

void TMainForm::FinishFrameCapture(QImage picture) {
  const int tag = std::exchange(FFrameCaptureTag, 0);
  if (TFFVideoCodec* codec = std::exchange(FFrameCaptureCodec, nullptr); codec && codec == FSession.GetZuvVideoCodec())
    codec->SetMainCaptureCallBack(nullptr);
  if (tag == 0) return;
  if (picture.isNull()) {
    LocalTextEffect(QStringLiteral("No picture to capture"));
    return;
  }
  // The tens are the same captures at the size the picture is shown at.
  if (tag >= 10 && FSession.FDestVideoRect.width() > 1 && FSession.FDestVideoRect.height() > 1)
    picture = picture.scaled(FSession.FDestVideoRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int kind = tag >= 10 ? tag / 11 : tag;
  if (kind == 4) {
    QGuiApplication::clipboard()->setImage(picture);
    LocalTextEffect(QStringLiteral("Captured to the clipboard"));
    return;
  }
  QString file = CaptureFileName(formatExtension(DirectCaptureFormat), kind);
  if (kind == 2) {
    TSaveDialog dialog;
    dialog.Filter = QStringLiteral("JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png|Bitmap (*.bmp)|*.bmp");
    dialog.FilterIndex = DirectCaptureFormat == 0 ? 3 : DirectCaptureFormat == 2 ? 2 : 1;
    dialog.FileName = file;
    dialog.InitialDir = QFileInfo(file).path();
    if (!dialog.Execute(this)) return;
    file = dialog.FileName;
    if (QFileInfo(file).suffix().isEmpty()) file += u'.' + QStringList{"jpg", "png", "bmp"}.value(dialog.FilterIndex - 1, "jpg");
  }
  QDir().mkpath(QFileInfo(file).path());
  if (!picture.save(file)) {
    LocalTextEffect(QStringLiteral("Cannot save %1").arg(QFileInfo(file).fileName()));
    return;
  }
  LocalTextEffect(QStringLiteral("Captured: %1").arg(QFileInfo(file).fileName()));
}

void TMainForm::ChooseCaptureFolder() {
  TBrowseFolderDialog chooser;
  chooser.Title = SelectFolderStr;
  chooser.Folder = CaptureFolder;
  if (!chooser.Execute(this)) return;
  CaptureFolder = QDir::cleanPath(chooser.Folder) + u'/';
  FBrowseFolderName = CaptureFolder;
}

void TMainForm::OpenCaptureFolder() {
  QString folder = CaptureFolder;
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
