// Captions of arbitrary SAMI text: the reader's current caption with its style runs laid out
// and drawn (horizontal and vertical, GDI and rasterizer) into a small picture.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "outside/pproc/PProcModules.h"
#include "platform/gfx/Direct2D.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SmiAnalysis.h"
#include "video/text/CaptionImages.h"

// fontconfig keeps its pattern caches to the process end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(*argc, *argv);
  InitializeOptionVariables();
  RegisterDirect2DModule();
  RegisterPProcModules();
  LoadPProcDLL();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  model.FHTMLParser->Lines = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)).split(u'\n');
  model.FHTMLParser->Execute(true);
  model.Analysis(false, 0, false, true);
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  model.GetCurrentInfo(10000000, true, text, styles, normal, force, img);
  if (text.isEmpty()) text = model.ClassCount() > 0 ? QStringLiteral("x") : QString();
  CaptionRenderMode = data[0] & 1;
  CaptionVert[0] = data[0] & 2;
  CaptionBlur = data[0] & 4;
  CaptionDirectWrite = data[0] & 8;
  CaptionLineNum[0] = data[1] & 0x3F;
  TCaptionTextJob job;
  job.Text = text;
  job.Styles = &styles;
  job.Width = 1 + (data[1] >> 6) * 200;
  job.Height = 1 + (data[1] >> 6) * 150;
  std::unique_ptr<TFastDIB> result, work;
  MakeCaptionTextImage(job, result, work);
  return 0;
}
