// One tag reader over arbitrary bytes: it must end cleanly with bounded memory.
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/AacFile.h"
#include "playlist/tags/AudioInfo.h"
#include "playlist/tags/FlacFile.h"
#include "playlist/tags/Id3Engine.h"
#include "playlist/tags/MpegAudio.h"
#include "playlist/tags/OggVorbis.h"
#include "playlist/tags/WmaFile.h"

namespace {
constexpr unsigned kCp = 949;

// Each call builds a new reader, so no tag state passes from one input to the next. An Exception
// counts as a normal end for malformed bytes; a throw of another type leaves the function and
// stops the run.
template <class Reader>
void readStream(const std::uint8_t* data, std::size_t size) {
  TPointerStream stream(data, std::int64_t(size));
  Reader reader(kCp);
  try {
    reader.ReadFromStream(stream);
  } catch (const Exception&) {
  }
}

// The engine and the file readers work on files.
QString asFile(const std::uint8_t* data, std::size_t size) {
  // One temporary file serves every input of the process. Cutting it to zero removes the last
  // input: without that, 10 bytes written after 100 would keep 90 old ones. The seek is needed
  // because resizing does not move the write position, and the flush because readers open the file
  // by name and would miss buffered bytes.
  static QTemporaryFile file;
  if (!file.isOpen()) file.open();
  file.resize(0);
  file.seek(0);
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  file.flush();
  return file.fileName();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if defined(ZUV_TAG_READER_ID3V1)
  readStream<TID3v1>(data, size);
#elif defined(ZUV_TAG_READER_ID3V2)
  // The picture is asked for without checking how the read went, so the lookup also runs on a tag
  // that came out empty or half filled.
  TPointerStream stream(data, std::int64_t(size));
  TID3v2 tag(kCp);
  tag.ReadFromStream(stream);
  QString mime, description;
  std::uint8_t type = 0;
  TMemoryStream picture;
  tag.GetPicture(mime, description, type, picture);
#elif defined(ZUV_TAG_READER_ENGINE)
  TID3Engine engine(kCp);
  engine.SetFileName(asFile(data, size));
  try {
    // The parity of the size picks the setting, so both values get covered without spending an
    // input byte: 10 bytes turn it on, 11 turn it off.
    engine.FullID3TagSeek = size % 2 == 0;
    engine.SetActive(true);
    QString mime, description;
    std::uint8_t type = 0;
    TMemoryStream picture;
    engine.GetPicture(mime, description, type, picture, 0);
    engine.SetActive(false);
  } catch (const Exception&) {
  }
#elif defined(ZUV_TAG_READER_APE)
  readStream<TAPEtag>(data, size);
#elif defined(ZUV_TAG_READER_MPEG)
  readStream<TMPEGaudio>(data, size);
  // The same bytes go in again by file name, to cover that entry as well as the stream one.
  TMPEGaudio file(kCp);
  file.ReadFromFile(asFile(data, size));
#elif defined(ZUV_TAG_READER_AAC)
  readStream<TAACfile>(data, size);
#elif defined(ZUV_TAG_READER_FLAC)
  readStream<TFLACfile>(data, size);
  TFLACfile file(kCp);
  try {
    file.ReadFromFile(asFile(data, size));
  } catch (const Exception&) {
  }
#elif defined(ZUV_TAG_READER_OGG)
  readStream<TOggVorbis>(data, size);
#elif defined(ZUV_TAG_READER_WMA)
  TPointerStream stream(data, std::int64_t(size));
  TWMAfile wma;
  try {
    wma.ReadFromStream(stream);
  } catch (const Exception&) {
  }
#elif defined(ZUV_TAG_READER_CHAIN)
  TPointerStream stream(data, std::int64_t(size));
  ReadAudioInfo(stream, kCp);
#endif
  return 0;
}
