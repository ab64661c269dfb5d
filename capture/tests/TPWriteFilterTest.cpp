// The recording sink is made by its class id and writes where it is told.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/graph/PinUtil.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/factory/BuiltInGraphFilter.h"

// Checks the path from class id to filter to IFileSinkFilter, including that a file name set on
// the sink is read back unchanged.
TEST(TPWriteFilter, TheFactoryMakesAFileSinkOfItsClass) {
  RegisterCaptureFilters();
  TBuiltInGraphFilter candidate(CLSID_TPWriteFilter, nullptr, QStringLiteral("TP Writer"), 0);
  ComPtr<IBaseFilter> f;
  ASSERT_EQ(candidate.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Starts as the null id, so a GetClassID that succeeds without writing anything would fail the
  // comparison.
  CLSID id = GUID_NULL;
  ASSERT_EQ(f->GetClassID(&id), S_OK);
  EXPECT_EQ(id, CLSID_TPWriteFilter);
  auto sink = QueryAs<IFileSinkFilter>(f.Get());
  ASSERT_TRUE(sink);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("rec.ts"));
  // QString holds UTF-16, so its buffer can be passed as a wide COM string without conversion;
  // file keeps that buffer alive during the call.
  EXPECT_EQ(sink->SetFileName(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(WCharsToString(name), file);
  // GetCurFile returns a string from the COM task allocator, which the caller has to free.
  CoTaskMemFree(name);
}

namespace {

// A raw stream of bytes as a WAV's data: the parser hands it on untouched.
QByteArray Wav(QByteArray* data) {
  // One second of 16-bit mono, 44100 bytes. The low byte changes with each sample and the high
  // byte every eighth, so shifted or swapped data would not compare equal.
  QByteArray pcm;
  for (int i = 0; i < 22050; ++i) {
    pcm.push_back(char(i * 7));
    pcm.push_back(char(i >> 3));
  }
  auto le32 = [](QByteArray& b, quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](QByteArray& b, quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  QByteArray body("WAVEfmt ");
  // The 16-byte format block: PCM, one channel, 22050 samples and 44100 bytes a second, 2 bytes a
  // sample frame, 16 bits.
  le32(body, 16);
  le16(body, 1);
  le16(body, 1);
  le32(body, 22050);
  le32(body, 44100);
  le16(body, 2);
  le16(body, 16);
  body.append("data");
  le32(body, quint32(pcm.size()));
  body.append(pcm);
  QByteArray file("RIFF");
  // The RIFF size counts everything after itself, including the WAVE tag: 36 + 44100 = 44136.
  le32(file, quint32(body.size()));
  file.append(body);
  *data = pcm;
  return file;
}

// Plays the stream into a recorder, recording when asked.
QByteArray Record(bool record, const QString& to, HRESULT* runResult) {
  QByteArray data;
  // Declared before the graph, so it is destroyed after it: the filters are released before the
  // directory with their input is removed.
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("in.wav"));
  {
    // The inner scope closes the file, so all its bytes are written before the source filter opens
    // it.
    QFile f(wav);
    f.open(QIODevice::WriteOnly);
    f.write(Wav(&data));
  }
  RegisterSystemFilters();
  RegisterCaptureFilters();
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                   reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
  ComPtr<IBaseFilter> src, parser;
  graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(wav.utf16()), nullptr, src.ReleaseAndGetAddressOf());
  CoCreateInstance(CLSID_WAVEParser, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                   reinterpret_cast<void**>(parser.ReleaseAndGetAddressOf()));
  auto* recorder = new TTPWriteFilter(CLSID_TPWriteFilter, QStringLiteral("PS/TP Writer"));
  // The recording calls are not part of IBaseFilter, so the plain pointer is kept beside the smart
  // one; both refer to the same object.
  ComPtr<IBaseFilter> writer(static_cast<IBaseFilter*>(recorder));
  graph->AddFilter(parser.Get(), u"Parser");
  graph->AddFilter(writer.Get(), u"Recorder");
  graph->ConnectDirect(FilterPins(src.Get(), PINDIR_OUTPUT)[0].Get(), FilterPins(parser.Get(), PINDIR_INPUT)[0].Get(), nullptr);
  graph->ConnectDirect(FilterPins(parser.Get(), PINDIR_OUTPUT)[0].Get(), FilterPins(writer.Get(), PINDIR_INPUT)[0].Get(), nullptr);
  // Without a clock the graph does not pace the samples, so the run need not last as long as the
  // sound.
  QueryAs<IMediaFilter>(graph.Get())->SetSyncSource(nullptr);
  // Recording starts before Run, otherwise the first bytes could pass unrecorded and the count
  // below would be short.
  if (record) {
    EXPECT_EQ(recorder->StartRecording(to), S_OK);
  }
  *runResult = QueryAs<IMediaControl>(graph.Get())->Run();
  LONG code = 0;
  if (SUCCEEDED(*runResult)) QueryAs<IMediaEvent>(graph.Get())->WaitForCompletion(10000, &code);
  // The end of the stream does not end the recording; that takes StopRecording.
  if (record) {
    EXPECT_TRUE(recorder->Recording());
    EXPECT_EQ(recorder->RecordedBytes(), data.size());
  }
  recorder->StopRecording();
  EXPECT_FALSE(recorder->Recording());
  QueryAs<IMediaControl>(graph.Get())->Stop();
  return data;
}

}  // namespace

// The recorder plays along without a file and writes the stream only while it records.
TEST(TPWriteFilter, RecordsOnlyWhileAsked) {
  // The idle run comes first, with the same path, so that finding no file there proves that only
  // the second run created it.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("rec.ts"));
  HRESULT hr = E_FAIL;
  Record(false, file, &hr);
  EXPECT_TRUE(SUCCEEDED(hr)) << "a graph with an idle recorder runs";
  EXPECT_FALSE(QFile::exists(file));
  const QByteArray data = Record(true, file, &hr);
  ASSERT_TRUE(SUCCEEDED(hr));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compared inside EXPECT_TRUE, so a mismatch does not print both 44100-byte arrays.
  EXPECT_TRUE(f.readAll() == data);
}
