/*
 * Asks each library of the folder for its output types, index 0 upwards until the code is 0, and
 * makes one entry per type. FreeEncoderList drops one library reference per entry, so a list must
 * be freed through it.
 */
#include "audio/capture/EncoderPlugins.h"
#include "platform/win32/Library.h"

void FreeEncoderList(TAudioEncoderArray& List) {
  for (TEncoderData& e : List)
    if (e.Hinst) FreeLibrary(e.Hinst);
  List.clear();
}

void LoadEncoderList(const QString& Folder, TAudioEncoderArray& List) {
  FreeEncoderList(List);
  for (const QString& path : LibraryFilesIn(Folder, QStringLiteral("enc_*.so"))) {
    HMODULE probe = LoadLibraryW(path);
    if (!probe) continue;
    TGetAudioTypes3 types = nullptr;
    if (BindProc(probe, types, "GetAudioTypes3")) {
      for (int i = 0;; ++i) {
        char desc[541] = {};
        const unsigned int code = types(i, desc);
        if (code == 0) break;
        TEncoderData e;
        e.Hinst = LoadLibraryW(path);  // each entry holds the library once more
        e.Descript = QString::fromUtf8(desc, int(strnlen(desc, sizeof desc)));
        e.FourCC = code;
        BindProc(e.Hinst, e.CreateAudio3, "CreateAudio3");
        BindProc(e.Hinst, e.ConfigAudio3, "ConfigAudio3");
        BindProc(e.Hinst, e.FinishAudio3, "FinishAudio3");
        List.push_back(e);
      }
    }
    // Only the probe's reference goes; a library with entries stays loaded through theirs.
    FreeLibrary(probe);
  }
}

QString EncoderExtension(unsigned int fourCC) {
  QString ext;
  for (int i = 0; i < 3; ++i) {
    // Lowest byte first: the code of "OGG " gives O, G, G, and the fourth byte is not read.
    const char c = char(fourCC >> (8 * i) & 0xFF);
    if (c) ext += QChar::fromLatin1(c);
  }
  return ext.trimmed();
}
