#pragma once
// A Blu-ray picture subtitle stream (PGS, as in a .sup file) for fixtures: each cue a display
// set that shows one filled rectangle, and one that clears it at the cue's end. ffmpeg cannot
// make picture subtitles from text, so the tests write them.
#include <QByteArray>
#include <vector>

struct TPgsCue {
  int startMs = 0, endMs = 0;
};

// The stream for a picture of width x height; each cue's rectangle lies in the lower middle.
QByteArray PgsSubtitleStream(int width, int height, const std::vector<TPgsCue>& cues);
