#pragma once
// The readers and sources the source chain makes by kind, and the two file probes it asks. The
// subsystems that own them register at start-up; a kind nobody registered is not made (the
// chain's step ends without a source).
#include <QString>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"

enum class TSourceReaderKind {
  URLFile,       // http, https, ftp and the private streaming scheme
  CDDA,          // audio CD tracks
  CDXA,          // video CD tracks
  ISOCDXA,       // video CD tracks inside a disc image
  VTS,           // DVD title sets read as files
  AsyncFile,     // the program's own cached asynchronous file reader
  ISOFile,       // files inside a disc image
  ArchiveFile,   // files inside an archive
  Shoutcast,     // network audio streams
  FLC,           // FLC/FLI animations
  AC3DTS,        // raw AC-3 and DTS files
  WavAC3DTS,     // AC-3 and DTS inside WAVE files
  ASFSplitter,   // the Windows Media runtime's ASF reader
  AVIMedia,      // the program's own AVI and AMV source
  VideoSource,   // the picture slide show
  IStreamReader, // a source over a COM stream
  Count
};

struct TSourceReaderArgs {
  QString name;
  int cacheSize = 0;          // MiB, the cached file reader only
  GUID clsid = GUID_NULL;     // the ASF reader
  IUnknown* object = nullptr; // the stream of an IStream reader; the playlist of the slide show
};
using TSourceReaderConstructor = HRESULT (*)(const TSourceReaderArgs& args, IBaseFilter** filter);

void RegisterSourceReader(TSourceReaderKind kind, TSourceReaderConstructor create);
// E_FAIL and no filter when the kind is not registered.
HRESULT CreateSourceReader(TSourceReaderKind kind, const TSourceReaderArgs& args, IBaseFilter** filter);

// How an ASF file seeks (-1 when it cannot be opened), and whether an AVI file's structure is
// damaged or unusual (1). Unregistered, the answers are -1 and 0.
using TAsfFileSeekModeFunc = int (*)(const QString& fileName);
using TCheckAVIStructureFunc = int (*)(const QString& fileName);
void RegisterAsfFileSeekMode(TAsfFileSeekModeFunc f);
void RegisterCheckAVIStructure(TCheckAVIStructureFunc f);
int AskAsfFileSeekMode(const QString& fileName);
int AskCheckAVIStructure(const QString& fileName);

// General plug-ins that may supply a file's source (the first that answers wins): a filter and
// the name to add it under.
using TGeneralPlugInSource = bool (*)(const QString& fileName, IGraphBuilder* graph, ComPtr<IBaseFilter>& source,
                                      QString& name);
void RegisterGeneralPlugInSource(TGeneralPlugInSource source);  // nil clears the list
std::vector<TGeneralPlugInSource> GeneralPlugInSources();
