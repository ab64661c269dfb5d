/*
 * Registers the splitters and then uses them as a graph would: one test asks the filter mapper for
 * a QuickTime byte stream, the other creates the splitter by class id and loads a generated clip.
 * The fixture sets ZUV_CONFIG_HOME to a temporary folder before either registration runs.
 */
#include <gtest/gtest.h>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "demux/formats/DemuxFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Moniker.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "tests/support/TestChildProcess.h"

namespace {
class DemuxFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
    // The platform comes first, because listing a format creates the filter mapper through COM and
    // is skipped without an error if that fails.
    ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
    ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  }
  void TearDown() override { unsetenv("ZUV_CONFIG_HOME"); }
  QTemporaryDir dir;
};

// Counts pins of both directions, or gives -1 when they cannot be enumerated. Each pin arrives
// with a reference that has to be released.
int countPins(IBaseFilter* f) {
  ComPtr<IEnumPins> e;
  if (FAILED(f->EnumPins(e.ReleaseAndGetAddressOf()))) return -1;
  int n = 0;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) {
    ++n;
    p->Release();
  }
  return n;
}
}  // namespace

TEST_F(DemuxFormats, TheMapperFindsTheSplitterForAQuickTimeStream) {
  ComPtr<IFilterMapper2> mapper;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                             reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())),
            S_OK);
  const GUID types[2] = {MEDIATYPE_Stream, MEDIASUBTYPE_QTMovie};
  ComPtr<IEnumMoniker> found;
  // The merit is a lower limit: the QuickTime row has the default MERIT_NORMAL and just passes.
  // The 1 counts major and subtype pairs, not GUIDs.
  ASSERT_EQ(mapper->EnumMatchingFilters(found.ReleaseAndGetAddressOf(), 0, FALSE, MERIT_NORMAL, TRUE, 1, types, nullptr,
                                        nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr),
            S_OK);
  bool seen = false;
  IMoniker* m = nullptr;
  while (found->Next(1, &m, nullptr) == S_OK) {
    LPOLESTR name = nullptr;
    if (SUCCEEDED(m->GetDisplayName(nullptr, nullptr, &name)) && name) {
      // The class id is looked for as text inside the moniker's display name, and the letter case
      // may differ.
      seen |= QString::fromUtf16(name).contains(GuidToString(CLSID_SplitterMOV), Qt::CaseInsensitive);
      CoTaskMemFree(name);
    }
    m->Release();
  }
  EXPECT_TRUE(seen);
}

TEST_F(DemuxFormats, TheSplitterOpensAnMp4ByItsClassId) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is needed to make the file";
  // One second of picture and tone, so the splitter has one video and one audio track to expose.
  const QString file = dir.path() + "/clip.mp4";
  ASSERT_EQ(RunTestProgram("ffmpeg",
                           {"-v", "error", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48:r=10", "-f", "lavfi", "-i",
                            "sine=d=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", file},
                           nullptr, 30000),
            0);

  ComPtr<IBaseFilter> splitter;
  ASSERT_EQ(CoCreateInstance(CLSID_SplitterMOV, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                             reinterpret_cast<void**>(splitter.ReleaseAndGetAddressOf())),
            S_OK);
  ComPtr<IFileSourceFilter> source = splitter.As<IFileSourceFilter>();
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  EXPECT_GE(countPins(splitter.Get()), 2);  // a video and an audio output
}
