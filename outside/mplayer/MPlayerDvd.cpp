// "dvd://N" for the library: title N's cells, in the order its program chain plays them, read
// by libdvdread from the device the host set (a drive letter's device, image or folder) as the
// bytes of one MPEG program stream.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <QFile>
#include <algorithm>
#include <cstring>
#include "outside/mplayer/MPlayerLibrary.h"
#include "platform/cdrom/Drives.h"
#include "platform/dvdcheck/DvdIfoCheck.h"

class TMpDvdTitle {
 public:
  ~TMpDvdTitle() {
    if (File) DVDCloseFile(File);
    if (Reader) DVDClose(Reader);
  }
  // Bytes at the stream's position, across cells; 0 at the end. Whole blocks go straight into
  // the caller's buffer, as many of a cell at once as fit.
  int Read(std::uint8_t* to, int size) {
    int done = 0;
    while (done < size) {
      const std::int64_t block = Position / DVD_VIDEO_LB_LEN;
      std::int64_t sector = -1, left = 0;
      for (std::int64_t at = 0; const auto& [first, last] : Cells) {
        const std::int64_t n = last - first + 1;
        if (block < at + n) {
          sector = first + (block - at);
          left = at + n - block;
          break;
        }
        at += n;
      }
      if (sector < 0) break;
      const int offset = int(Position % DVD_VIDEO_LB_LEN);
      const int whole = offset == 0 ? int(std::min<std::int64_t>(left, (size - done) / DVD_VIDEO_LB_LEN)) : 0;
      if (whole > 0) {
        if (DVDReadBlocks(File, int(sector), std::size_t(whole), to + done) != whole) break;
        done += whole * DVD_VIDEO_LB_LEN;
        Position += std::int64_t(whole) * DVD_VIDEO_LB_LEN;
        continue;
      }
      std::uint8_t buf[DVD_VIDEO_LB_LEN];
      if (DVDReadBlocks(File, int(sector), 1, buf) != 1) break;
      const int n = std::min(size - done, DVD_VIDEO_LB_LEN - offset);
      std::memcpy(to + done, buf + offset, std::size_t(n));
      done += n;
      Position += n;
    }
    return done;
  }
  std::int64_t Size() const {
    std::int64_t blocks = 0;
    for (const auto& c : Cells) blocks += c.second - c.first + 1;
    return blocks * DVD_VIDEO_LB_LEN;
  }

  dvd_reader_t* Reader = nullptr;
  dvd_file_t* File = nullptr;
  std::vector<std::pair<std::int64_t, std::int64_t>> Cells;  // first and last sector
  std::int64_t Position = 0;
};

namespace {

int readPacket(void* opaque, std::uint8_t* buf, int size) {
  const int n = static_cast<TMpDvdTitle*>(opaque)->Read(buf, size);
  return n > 0 ? n : AVERROR_EOF;
}

std::int64_t seekPacket(void* opaque, std::int64_t offset, int whence) {
  auto* t = static_cast<TMpDvdTitle*>(opaque);
  const std::int64_t size = t->Size();
  if (whence == AVSEEK_SIZE) return size;
  whence &= ~AVSEEK_FORCE;
  const std::int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? t->Position + offset : size + offset;
  if (to < 0) return -1;
  t->Position = to;
  return to;
}

// The cells of the title's first program chain; false when the disc has no such title.
bool readCells(TMpDvdTitle& t, int title, int& titleSet) {
  ifo_handle_t* vmg = ifoOpen(t.Reader, 0);
  if (!vmg || !vmg->tt_srpt || title < 1 || title > vmg->tt_srpt->nr_of_srpts) {
    if (vmg) ifoClose(vmg);
    return false;
  }
  const title_info_t& info = vmg->tt_srpt->title[title - 1];
  titleSet = info.title_set_nr;
  const int ttn = info.vts_ttn;
  ifoClose(vmg);
  ifo_handle_t* vts = ifoOpen(t.Reader, titleSet);
  if (!vts) return false;
  bool ok = false;
  if (vts->vts_ptt_srpt && ttn >= 1 && ttn <= vts->vts_ptt_srpt->nr_of_srpts && vts->vts_pgcit) {
    const ttu_t& part = vts->vts_ptt_srpt->title[ttn - 1];
    const int first = std::clamp(MpDvdFirstChapter(), 1, std::max(1, int(part.nr_of_ptts)));
    if (part.nr_of_ptts > 0) {
      const int pgcn = part.ptt[first - 1].pgcn, pgn = part.ptt[first - 1].pgn;
      if (pgcn >= 1 && pgcn <= vts->vts_pgcit->nr_of_pgci_srp) {
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        const int startCell = pgc && pgn >= 1 && pgn <= pgc->nr_of_programs ? pgc->program_map[pgn - 1] : 1;
        for (int c = startCell; pgc && c <= pgc->nr_of_cells; ++c) {
          const cell_playback_t& cell = pgc->cell_playback[c - 1];
          // Of an angle block only its first angle.
          if (cell.block_type == 1 && cell.block_mode != 1) continue;
          t.Cells.emplace_back(cell.first_sector, cell.last_sector);
        }
        ok = !t.Cells.empty();
      }
    }
  }
  ifoClose(vts);
  return ok;
}

}  // namespace

AVIOContext* MpOpenDvdTitle(const std::string& device, int title, TMpDvdTitle*& owner) {
  owner = nullptr;
  const QString given = QString::fromLocal8Bit(device.c_str());
  const QChar letter = DriveLetterOf(given);
  const QString path = letter.isNull() ? given : DriveTarget(letter);
  if (path.isEmpty()) return nullptr;
  // libdvdread's table readers trust the disc: a damaged one is refused before they run.
  if (QString why; !CheckDvdInformation(path, &why)) {
    MpLog("Couldn't open DVD: " + why.toStdString() + ".");
    return nullptr;
  }
  auto* t = new TMpDvdTitle;
  t->Reader = DVDOpen(QFile::encodeName(path).constData());
  int titleSet = 0;
  if (!t->Reader || !readCells(*t, title, titleSet) || !(t->File = DVDOpenFile(t->Reader, titleSet, DVD_READ_TITLE_VOBS))) {
    MpLog("Couldn't open DVD title " + std::to_string(title) + ".");
    delete t;
    return nullptr;
  }
  constexpr int kBuffer = 32 * DVD_VIDEO_LB_LEN;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  AVIOContext* io = avio_alloc_context(buffer, kBuffer, 0, t, &readPacket, nullptr, &seekPacket);
  if (!io) {
    av_free(buffer);
    delete t;
    return nullptr;
  }
  owner = t;
  return io;
}

void MpCloseDvdTitle(TMpDvdTitle* title) { delete title; }
