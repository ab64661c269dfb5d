#pragma once
// libdvdnav and libdvdread in a namespace of their own: their menu and domain names are also
// the navigator interfaces' names. The C headers they include come first, outside it.
#include <inttypes.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

namespace dvdlib {
#include <dvdnav/dvdnav.h>
#include <dvdread/ifo_read.h>
}  // namespace dvdlib
