/*
 * Fills a table of function pointers from two DLLs at run time. Load binds the Ogg and Vorbis
 * calls first and fails if one that it tests is absent; the Theora part is optional and its
 * absence still leaves Load successful. Free unloads both modules and puts the table back to its
 * empty state, which Load also uses to undo a partial bind.
 */
#include "demux/ogg/OggLibrary.h"
#include "platform/win32/Library.h"

bool TOggCalls::Load() {
  SetDllDirectoryW(QString());
  ogg_dll = SafeLoadLibrary(QStringLiteral("OggVorbis.dll"));
  if (!ogg_dll) return false;
// The member and the export share one name: f is the pointer to fill and #f the string looked up
// in the module.
#define ZUV_OGG_BIND(m, f) BindProc(m, f, #f)
  ZUV_OGG_BIND(ogg_dll, ogg_stream_pagein), ZUV_OGG_BIND(ogg_dll, ogg_stream_packetout), ZUV_OGG_BIND(ogg_dll, ogg_stream_reset);
  ZUV_OGG_BIND(ogg_dll, ogg_stream_init), ZUV_OGG_BIND(ogg_dll, ogg_stream_packetpeek), ZUV_OGG_BIND(ogg_dll, ogg_stream_clear);
  ZUV_OGG_BIND(ogg_dll, ogg_sync_init), ZUV_OGG_BIND(ogg_dll, ogg_sync_clear), ZUV_OGG_BIND(ogg_dll, ogg_sync_reset);
  ZUV_OGG_BIND(ogg_dll, ogg_sync_buffer), ZUV_OGG_BIND(ogg_dll, ogg_sync_wrote), ZUV_OGG_BIND(ogg_dll, ogg_sync_pageseek);
  ZUV_OGG_BIND(ogg_dll, ogg_sync_pageout), ZUV_OGG_BIND(ogg_dll, ogg_page_serialno), ZUV_OGG_BIND(ogg_dll, ogg_page_continued);
  ZUV_OGG_BIND(ogg_dll, ogg_page_granulepos), ZUV_OGG_BIND(ogg_dll, ogg_page_bos), ZUV_OGG_BIND(ogg_dll, vorbis_info_init);
  ZUV_OGG_BIND(ogg_dll, vorbis_comment_init), ZUV_OGG_BIND(ogg_dll, vorbis_synthesis_headerin);
  ZUV_OGG_BIND(ogg_dll, vorbis_comment_clear), ZUV_OGG_BIND(ogg_dll, vorbis_info_clear);
  ZUV_OGG_BIND(ogg_dll, vorbis_packet_blocksize);
  // Every entry point is needed: a partial library is not used.
  const bool complete = ogg_stream_pagein && ogg_stream_packetout && ogg_stream_reset && ogg_stream_init &&
                        ogg_stream_clear && ogg_sync_init && ogg_sync_clear && ogg_sync_reset && ogg_sync_buffer &&
                        ogg_sync_wrote && ogg_sync_pageseek && ogg_page_serialno && ogg_page_granulepos && ogg_page_bos &&
                        vorbis_info_init && vorbis_comment_init && vorbis_synthesis_headerin && vorbis_comment_clear &&
                        vorbis_info_clear && vorbis_packet_blocksize;
  // ogg_stream_packetpeek, ogg_sync_pageout and ogg_page_continued are bound but not tested above,
  // so they can be null after a successful Load.
  if (!complete) {
    Free();
    return false;
  }
  theora_dll = SafeLoadLibrary(QStringLiteral("theora.dll"));
  if (theora_dll) {
    ZUV_OGG_BIND(theora_dll, theora_info_init), ZUV_OGG_BIND(theora_dll, theora_comment_init);
    ZUV_OGG_BIND(theora_dll, theora_decode_header), ZUV_OGG_BIND(theora_dll, theora_decode_init);
    ZUV_OGG_BIND(theora_dll, theora_clear), ZUV_OGG_BIND(theora_dll, theora_info_clear);
    ZUV_OGG_BIND(theora_dll, theora_comment_clear);
    // On a partial set the module stays loaded until Free; nulling this one pointer is enough, as
    // HasTheora looks at nothing else.
    if (!(theora_info_init && theora_comment_init && theora_decode_header && theora_info_clear && theora_comment_clear))
      theora_decode_header = nullptr;
  }
#undef ZUV_OGG_BIND
  return true;
}

// The pointers lead into the modules, so they are cleared together with the handles; a second call
// finds null handles and unloads nothing.
void TOggCalls::Free() {
  if (theora_dll) FreeLibrary(theora_dll);
  if (ogg_dll) FreeLibrary(ogg_dll);
  *this = TOggCalls();
}
