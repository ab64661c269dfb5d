#pragma once
// "libmpeg2.dll": Debian's libmpeg2 behind the program's records (a start time at the head of
// each picture record, set with mpeg2_set_rtStart). False when libmpeg2 is not installed.
bool RegisterMpeg2Module();
