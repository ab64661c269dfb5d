// Attached files; TrueType fonts among them serve the process's text drawing while the file is
// open.
#include "demux/mkv/MkvInternal.h"
#include "platform/win32/Library.h"

namespace {
using AddFontFn = HANDLE (*)(void*, DWORD, void*, DWORD*);
using RemoveFontFn = BOOL (*)(HANDLE);

struct TFontCalls {
  AddFontFn add = nullptr;
  RemoveFontFn remove = nullptr;
};

// Looked up once: a missing one leaves fonts unregistered (or in place).
const TFontCalls& fontCalls() {
  static const TFontCalls calls = [] {
    TFontCalls c;
    // Finds the library only if the process has it loaded already, and takes no reference that
    // would have to be given back.
    if (HMODULE gdi = GetModuleHandleW(QStringLiteral("gdi32.dll"))) {
      BindProc(gdi, c.add, "AddFontMemResourceEx");
      BindProc(gdi, c.remove, "RemoveFontMemResourceEx");
    }
    return c;
  }();
  return calls;
}
}  // namespace

void parse_mkv_attachments(Tdemuxer* demuxer, std::int64_t end) {
  TStream* s = demuxer->stream;
  // Attachments are kept on the root, the same place release_mkv_attachments empties.
  Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  EbmlForEachChild(s, end, [&](const TEbmlElement& file) {
    if (file.id != 0x61A7) return true;
    Tmkv_attachment a;
    const bool ok = EbmlForEachChild(s, file.end(), [&](const TEbmlElement& c) {
      std::uint64_t v = 0;
      switch (c.id) {
        case 0x465C: return EbmlBytes(s, c.size, a.data);
        case 0x4660: return EbmlString(s, c.size, a.mime_type);
        case 0x466E: return EbmlString(s, c.size, a.file_name);
        case 0x46AE:
          // An unreadable uid is tolerated, while a failed read of the data, type or name is
          // returned to the walk.
          if (EbmlUint(s, c.size, v)) a.uid = std::int64_t(v);
          return true;
        default: return true;
      }
    });
    if (!ok) return false;
    // Grows in steps of 32: at sizes 0, 32 and 64 it makes room for 32 more.
    if (root->attachments.size() % 32 == 0) root->attachments.reserve(root->attachments.size() + 32);
    // Fonts are registered only for this exact type and only with data present. The handle is
    // stored because removing the font later needs it.
    if (a.mime_type == "application/x-truetype-font" && fontCalls().add && !a.data.empty()) {
      DWORD count = 0;
      a.font_handle = fontCalls().add(a.data.data(), DWORD(a.data.size()), nullptr, &count);
    }
    root->attachments.push_back(std::move(a));
    return true;
  });
}

void release_mkv_attachments(Tmkv_priv* priv) {
  // A priv that has an owner is left alone, so the shared list is released once, through the root.
  if (!priv || priv->owner) return;
  for (Tmkv_attachment& a : priv->attachments) {
    if (a.font_handle && fontCalls().remove) fontCalls().remove(a.font_handle);
    a.font_handle = nullptr;
  }
  priv->attachments.clear();
}
