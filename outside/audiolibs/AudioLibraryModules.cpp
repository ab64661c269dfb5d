/*
 * Ties the DLL names of five kinds of audio decoder to the shared objects of the system's own
 * libraries, each with the list of function names to be offered under that DLL. The work is pure
 * registration: one entry per DLL, made in a single pass that later calls skip. A function missing
 * from a list has to be added here before it can be expected under that name.
 */
#include "outside/audiolibs/AudioLibraryModules.h"

#include "platform/win32/Library.h"

void RegisterAudioLibraryModules() {
  // Initialising a function-local static runs the lambda once, even with several threads calling
  // at the same time; the returned true only serves to give the static a value.
  static const bool done = [] {
    // The shared object's name carries its interface version. Moving to another number means
    // checking that the structures callers pass still have the same layout.
    RegisterSystemLibraryModule(QStringLiteral("libmad.dll"), {"libmad.so.0"},
                    {"mad_synth_init", "mad_stream_init", "mad_stream_finish", "mad_frame_init", "mad_frame_finish",
                     "mad_synth_frame", "mad_frame_decode", "mad_stream_buffer"});
    // The DLL and library names differ here; the functions carry the library's dca_ prefix.
    RegisterSystemLibraryModule(QStringLiteral("LibDTS.dll"), {"libdca.so.0"},
                    {"dca_init", "dca_syncinfo", "dca_frame", "dca_blocks_num", "dca_block", "dca_samples", "dca_free"});
    RegisterSystemLibraryModule(QStringLiteral("libfaad2.dll"), {"libfaad.so.2"},
                    {"NeAACDecOpen", "NeAACDecClose", "NeAACDecInit2", "NeAACDecAudioSpecificConfig", "NeAACDecDecode",
                     "NeAACDecGetErrorMessage", "NeAACDecGetCurrentConfiguration", "NeAACDecSetConfiguration"});
    RegisterSystemLibraryModule(QStringLiteral("liba52.dll"), {"liba52-0.7.4.so"},
                    {"a52_init", "a52_samples", "a52_syncinfo", "a52_frame", "a52_block", "a52_free"});
    // One DLL stands for three shared objects: the ogg_ functions live in libogg, the
    // vorbis_encode_ ones in libvorbisenc and the other vorbis_ ones in libvorbis, so all three
    // must be listed.
    RegisterSystemLibraryModule(QStringLiteral("OggVorbis.dll"), {"libogg.so.0", "libvorbis.so.0", "libvorbisenc.so.2"},
                    {"ogg_sync_buffer", "ogg_sync_wrote", "ogg_sync_init", "ogg_sync_clear", "ogg_sync_pageout",
                     "ogg_stream_init", "ogg_page_serialno", "ogg_stream_pagein", "ogg_stream_packetout",
                     "ogg_stream_clear", "ogg_stream_packetin", "ogg_stream_flush", "ogg_stream_pageout",
                     "vorbis_info_init", "vorbis_comment_init", "vorbis_synthesis_headerin", "vorbis_synthesis_init",
                     "vorbis_block_init", "vorbis_synthesis", "vorbis_synthesis_blockin", "vorbis_synthesis_pcmout",
                     "vorbis_synthesis_read", "vorbis_block_clear", "vorbis_dsp_clear", "vorbis_comment_clear",
                     "vorbis_comment_add_tag", "vorbis_info_clear", "vorbis_encode_init_vbr", "vorbis_encode_init",
                     "vorbis_encode_setup_managed", "vorbis_encode_ctl", "vorbis_encode_setup_init",
                     "vorbis_analysis_init", "vorbis_analysis_headerout", "vorbis_analysis_buffer",
                     "vorbis_analysis_wrote", "vorbis_analysis_blockout", "vorbis_analysis", "vorbis_bitrate_addblock",
                     "vorbis_bitrate_flushpacket", "ogg_stream_reset", "ogg_stream_packetpeek", "ogg_sync_reset",
                     "ogg_sync_pageseek", "ogg_page_continued", "ogg_page_granulepos", "ogg_page_bos",
                     "vorbis_packet_blocksize"});
    // The legacy Theora interface: the Ogg parser's headers and the Theora wrapper.
    RegisterSystemLibraryModule(QStringLiteral("theora.dll"), {"libtheora.so.0"},
                    {"theora_info_init", "theora_comment_init", "theora_decode_header", "theora_decode_init",
                     "theora_clear", "theora_info_clear", "theora_comment_clear", "theora_decode_packetin",
                     "theora_decode_YUVout"});
    return true;
  }();
  (void)done;
}
