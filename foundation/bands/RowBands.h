#pragma once
// Whole-picture copies and conversions cut into bands of rows, run at once on a few threads
// kept for it: one thread copying a 4K picture is held by memory, not by its own speed, and the
// streaming thread waits for each picture.
#include <cstddef>
#include <functional>

// work(first, end) over [0, units): in bands when the job writes `bytes` of 6 MB or more (a
// picture larger than full HD), else (and while another job holds the threads, or from inside a
// band) on the calling thread. work must not throw.
void RunInRowBands(int units, std::size_t bytes, const std::function<void(int, int)>& work);
