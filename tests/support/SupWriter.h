#pragma once
// Blu-ray picture subtitles (PGS, as in a ".sup" file) for fixtures: ffmpeg cannot make picture
// subtitles from text, so the tests write them. A display set shows one picture (a composition,
// its window, a palette and one object) or clears the screen; times are 90 kHz.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

namespace sup_writer {

// A picture where a display set puts it in its frame: its palette entries (index, Y, Cr, Cb,
// alpha; 5 bytes each) and the palette index of each of its pixels.
struct TSupPicture {
  int frameWidth = 0, frameHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
  QByteArray palette;
  std::function<int(int x, int y)> pixel;
};

QByteArray ShowSet(std::uint32_t pts, int number, const TSupPicture& picture);
// The set that clears the picture's window.
QByteArray ClearSet(std::uint32_t pts, int number, const TSupPicture& picture);

// The box: 200 x 60 in a 720 x 480 frame, a white two-pixel border, red inside, a green bar
// across and two transparent holes; at (260, 380) unless placed elsewhere.
TSupPicture Box(int x = 260, int y = 380);
inline QByteArray ShowSet(std::uint32_t pts, int number, int x = 260, int y = 380) { return ShowSet(pts, number, Box(x, y)); }
inline QByteArray ClearSet(std::uint32_t pts, int number) { return ClearSet(pts, number, Box()); }
// The box shown from 3.0 s to 5.5 s.
QByteArray BoxSup();

// A stream for a picture of width x height: each cue (ms) shows one white rectangle in the lower
// middle and clears it at its end.
struct TSupCue {
  int startMs = 0, endMs = 0;
};
QByteArray RectangleCues(int width, int height, const std::vector<TSupCue>& cues);

// The display sets of a ".sup" as a Blu-ray stream carries them: the segments without their
// 13-byte file headers, one sample per set.
std::vector<QByteArray> DisplaySets(const QByteArray& sup);
// The same segments one sample each, as a muxer that writes a block per segment carries them.
std::vector<QByteArray> Segments(const QByteArray& sup);

}  // namespace sup_writer
