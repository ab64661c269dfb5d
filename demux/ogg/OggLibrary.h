/*
 * Gives the Ogg parser one table of function pointers to call the libraries through. Load must
 * succeed before a pointer is used, and the Theora calls need HasTheora as well. Free comes last,
 * after the stream, sync and header states made through the table have been cleared with it.
 */
#pragma once
// The Ogg page and packet layer and the Vorbis and Theora header parsers, bound by name from
// "OggVorbis.dll" and "theora.dll" (each parser loads its own instances).
#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>
#include "platform/win32/WinTypes.h"

// A copy shares the raw module handles without counting them, so Free may run on one copy only.
struct TOggCalls {
  HMODULE ogg_dll = nullptr, theora_dll = nullptr;
  int (*ogg_stream_pagein)(ogg_stream_state*, ogg_page*) = nullptr;
  int (*ogg_stream_packetout)(ogg_stream_state*, ogg_packet*) = nullptr;
  int (*ogg_stream_reset)(ogg_stream_state*) = nullptr;
  int (*ogg_stream_init)(ogg_stream_state*, int) = nullptr;
  int (*ogg_stream_packetpeek)(ogg_stream_state*, ogg_packet*) = nullptr;
  int (*ogg_stream_clear)(ogg_stream_state*) = nullptr;
  int (*ogg_sync_init)(ogg_sync_state*) = nullptr;
  int (*ogg_sync_clear)(ogg_sync_state*) = nullptr;
  int (*ogg_sync_reset)(ogg_sync_state*) = nullptr;
  char* (*ogg_sync_buffer)(ogg_sync_state*, long) = nullptr;
  int (*ogg_sync_wrote)(ogg_sync_state*, long) = nullptr;
  // Above 0 is the length of a page found, below 0 the bytes skipped, 0 a need for more data;
  // ogg_next_page uses the skipped count to keep its file position exact.
  long (*ogg_sync_pageseek)(ogg_sync_state*, ogg_page*) = nullptr;
  int (*ogg_sync_pageout)(ogg_sync_state*, ogg_page*) = nullptr;
  int (*ogg_page_serialno)(const ogg_page*) = nullptr;
  int (*ogg_page_continued)(const ogg_page*) = nullptr;
  ogg_int64_t (*ogg_page_granulepos)(const ogg_page*) = nullptr;
  int (*ogg_page_bos)(const ogg_page*) = nullptr;
  void (*vorbis_info_init)(vorbis_info*) = nullptr;
  void (*vorbis_comment_init)(vorbis_comment*) = nullptr;
  int (*vorbis_synthesis_headerin)(vorbis_info*, vorbis_comment*, ogg_packet*) = nullptr;
  void (*vorbis_comment_clear)(vorbis_comment*) = nullptr;
  void (*vorbis_info_clear)(vorbis_info*) = nullptr;
  long (*vorbis_packet_blocksize)(vorbis_info*, ogg_packet*) = nullptr;
  void (*theora_info_init)(theora_info*) = nullptr;
  void (*theora_comment_init)(theora_comment*) = nullptr;
  int (*theora_decode_header)(theora_info*, theora_comment*, ogg_packet*) = nullptr;
  // Load does not require this call or theora_clear, so HasTheora says nothing about either.
  int (*theora_decode_init)(theora_state*, theora_info*) = nullptr;
  void (*theora_clear)(theora_state*) = nullptr;
  void (*theora_info_clear)(theora_info*) = nullptr;
  void (*theora_comment_clear)(theora_comment*) = nullptr;

  // False when "OggVorbis.dll" is missing or lacks ogg_stream_pagein or vorbis_info_init.
  bool Load();
  bool HasTheora() const { return theora_decode_header != nullptr; }
  void Free();
};
