/*
 * Tracks the reference frames of an H.264 stream, computes picture order counts and builds the
 * reference lists of its slices. BeginPicture comes first for each picture or field: it pairs
 * fields, fills frame number gaps and derives the order counts. BuildLists then serves the slices
 * of that picture without changing state, and EndPicture applies the marking and stores the
 * picture if it is a reference. All of them share FFrames, whose entries are addressed by index,
 * so entries are removed only at points where no index is still in use. Decoding order matters,
 * because each picture's numbers are derived from those the previous ones left behind.
 */
#include "outside/libcodec/dxva/H264Dpb.h"

#include <algorithm>

namespace {

// Parity is 0 for a whole frame, 1 for a top field and 2 for a bottom field. bitsOf turns it into
// the mask used in short_ref and long_ref, where a frame covers both bits, 3.
int parityOf(const TH264SliceHeader& h) { return h.field_pic_flag ? (h.bottom_field_flag ? 2 : 1) : 0; }
int bitsOf(int parity) { return parity == 0 ? 3 : parity; }

}  // namespace

void TH264Dpb::Clear() {
  *this = TH264Dpb{};
}

// Frame numbers wrap at max, so a stored number above the current one must come from before the
// wrap and is made negative. With max 16 and current 2, a stored 15 becomes -1 and sorts as older
// than 0.
void TH264Dpb::UpdateWraps() {
  const int max = FSps.MaxFrameNum();
  for (auto& f : FFrames) f.frame_num_wrap = f.frame_num > FCur.frame_num ? f.frame_num - max : f.frame_num;
}

// Drops the oldest short-term frames until fewer than maxRefs references remain, leaving room for
// the one about to be stored. Long-term frames count towards the limit but are not dropped, so the
// loop also ends when no short-term frame is left. The first field of the current frame is
// skipped, as both fields share one place.
void TH264Dpb::SlidingWindow(int maxRefs) {
  for (;;) {
    int refs = 0, oldest = -1;
    for (int i = 0; i < int(FFrames.size()); ++i) {
      const auto& f = FFrames[i];
      if (!f.IsRef() || (FCurIsSecondField && i == FPairFrame)) continue;
      ++refs;
      if (f.short_ref && !f.long_ref && (oldest < 0 || f.frame_num_wrap < FFrames[oldest].frame_num_wrap)) oldest = i;
    }
    if (refs < maxRefs || oldest < 0) return;
    FFrames[oldest].short_ref = 0;
  }
}

std::pair<int, int> TH264Dpb::BeginPicture(const TH264SliceHeader& h, const TH264Sps& sps) {
  FSps = sps;
  FCur = h;
  FCurLong = false;
  const int max = sps.MaxFrameNum();
  const int parity = parityOf(h);
  FCurIsSecondField = false;
  FPairFrame = -1;
  // A second field follows directly on an unpaired first field with the same frame number and the
  // opposite parity. FPairFrame stays -1 when that first field was not a reference, since no entry
  // was marked open for it.
  if (h.field_pic_flag && FLastFieldOpen && h.frame_num == FLastFieldFrameNum && parity != FLastFieldParity) {
    FCurIsSecondField = true;
    for (int i = 0; i < int(FFrames.size()); ++i)
      if (FFrames[i].open_field) FPairFrame = i;
  }
  if (h.IsIdr() && !FCurIsSecondField) {
    FPrevRefFrameNum = 0;
    FPrevFrameNum = 0;
    FPrevFrameNumOffset = 0;
  }
  UpdateWraps();

  // A gap in frame numbers stands for lost reference frames: each gets a place that holds nothing.
  if (!h.IsIdr() && !FCurIsSecondField && h.frame_num != FPrevRefFrameNum && h.frame_num != (FPrevRefFrameNum + 1) % max) {
    // With max 16, last reference 5 and current 9, the missing numbers are 6, 7 and 8.
    int unused = (FPrevRefFrameNum + 1) % max;
    const int missing = (h.frame_num - unused + max) % max;
    const int kept = std::max(sps.max_num_ref_frames, 1);
    // Only the last kept numbers can survive the sliding window, so earlier ones are skipped: with
    // kept 2, the example starts at 7.
    if (missing > kept) unused = (unused + missing - kept) % max;
    int lastSurface = -1;
    for (const auto& f : FFrames)
      if (f.IsRef() && !f.non_existing) lastSurface = f.surface;
    for (; unused != h.frame_num; unused = (unused + 1) % max) {
      UpdateWraps();
      SlidingWindow(kept);
      TH264RefFrame gap;
      // The placeholder borrows the surface of the last real reference, or -1 if there is none.
      // SurfaceReferenced ignores it, so it does not keep that surface in use.
      gap.surface = lastSurface;
      gap.frame_num = unused;
      gap.frame_num_wrap = unused > h.frame_num ? unused - max : unused;
      gap.short_ref = 3;
      gap.non_existing = true;
      FFrames.push_back(gap);
      // The missing frames advance the frame number history too, so a wrap inside the gap still
      // reaches the order counts of types 1 and 2.
      if (unused < FPrevFrameNum) FPrevFrameNumOffset += max;
      FPrevFrameNum = unused;
      FPrevRefFrameNum = unused;
    }
    // Entries may move here because FPairFrame is -1 whenever a gap is filled.
    std::erase_if(FFrames, [](const TH264RefFrame& f) { return !f.IsRef(); });
    UpdateWraps();
  }

  int top = 0, bottom = 0;
  const bool bottomField = parity == 2;
  if (sps.pic_order_cnt_type == 0) {
    int prevMsb = FPrevPocMsb, prevLsb = FPrevPocLsb;
    if (h.IsIdr()) {
      prevMsb = prevLsb = 0;
    } else if (FPrevRefHadMmco5) {
      prevMsb = 0;
      prevLsb = FPrevMmco5Bottom ? 0 : FPrevMmco5TopPoc;
    }
    const int maxLsb = 1 << (sps.log2_max_pic_order_cnt_lsb_minus4 + 4);
    const int lsb = h.pic_order_cnt_lsb;
    int msb = prevMsb;
    // Only the low bits are in the stream; a jump of half the range or more means they wrapped.
    // With 16 values, a previous 14 and a current 2, msb grows by 16 and the count is 18 if msb
    // was 0.
    if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2) msb = prevMsb + maxLsb;
    else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2) msb = prevMsb - maxLsb;
    if (!bottomField) {
      top = msb + lsb;
      bottom = h.field_pic_flag ? 0 : top + h.delta_pic_order_cnt_bottom;
    } else {
      bottom = msb + lsb;
    }
    // Only reference pictures become the base for the next prediction.
    if (h.nal_ref_idc) {
      FPrevPocMsb = msb;
      FPrevPocLsb = lsb;
    }
  } else {
    int offset = 0;
    if (!h.IsIdr()) {
      const int prevOffset = FPrevPicHadMmco5 ? 0 : FPrevFrameNumOffset;
      const int prevFrameNum = FPrevPicHadMmco5 ? 0 : FPrevFrameNum;
      // The offset grows by max each time the frame number falls: with max 16, going from 15 to 0
      // turns offset 0 into 16.
      offset = prevFrameNum > h.frame_num ? prevOffset + max : prevOffset;
    }
    if (sps.pic_order_cnt_type == 1) {
      const int cycle = sps.num_ref_frames_in_pic_order_cnt_cycle;
      int absFrameNum = cycle ? offset + h.frame_num : 0;
      if (h.nal_ref_idc == 0 && absFrameNum > 0) --absFrameNum;
      int expected = 0;
      if (absFrameNum > 0) {
        int delta = 0;
        for (int i = 0; i < cycle; ++i) delta += sps.offset_for_ref_frame[i];
        // Whole cycles first, then the part of the cycle begun. With offsets 2 and 4 and
        // absFrameNum 5, two cycles give 12 and the first offset adds 2, making 14.
        expected = (absFrameNum - 1) / cycle * delta;
        for (int i = 0; i <= (absFrameNum - 1) % cycle; ++i) expected += sps.offset_for_ref_frame[i];
      }
      if (h.nal_ref_idc == 0) expected += sps.offset_for_non_ref_pic;
      if (!h.field_pic_flag) {
        top = expected + h.delta_pic_order_cnt[0];
        bottom = top + sps.offset_for_top_to_bottom_field + h.delta_pic_order_cnt[1];
      } else if (!bottomField) {
        top = expected + h.delta_pic_order_cnt[0];
      } else {
        bottom = expected + sps.offset_for_top_to_bottom_field + h.delta_pic_order_cnt[0];
      }
    } else {
      // Here output order follows decoding order: at offset 0, frame number 3 gives 6 for a
      // reference and 5 for a non-reference picture.
      const int temp = h.IsIdr() ? 0 : 2 * (offset + h.frame_num) - (h.nal_ref_idc == 0 ? 1 : 0);
      top = bottom = temp;
      if (h.field_pic_flag) (bottomField ? top : bottom) = 0;
    }
    FPrevFrameNumOffset = offset;
  }
  FPrevFrameNum = h.frame_num;
  FCurPoc[0] = top;
  FCurPoc[1] = bottom;
  return {top, bottom};
}

int TH264Dpb::CurrPicNum() const { return FCur.field_pic_flag ? 2 * FCur.frame_num + 1 : FCur.frame_num; }

// Lists the marked pictures with the numbers the stream uses for them. For a frame, only entries
// with both fields marked count. For a field, each marked field stands alone, and the same parity
// gets the odd number: base 3 seen from a top field gives 7 for its top field and 6 for its bottom
// field.
std::vector<TH264Dpb::TPicNum> TH264Dpb::RefPictures(bool longTerm) const {
  std::vector<TPicNum> out;
  const int cur = parityOf(FCur);
  for (int i = 0; i < int(FFrames.size()); ++i) {
    const auto& f = FFrames[i];
    const int bits = longTerm ? f.long_ref : f.short_ref;
    const int base = longTerm ? f.long_term_frame_idx : f.frame_num_wrap;
    if (!FCur.field_pic_flag) {
      if (bits == 3) out.push_back({i, 0, base, longTerm});
      continue;
    }
    for (int p = 1; p <= 2; ++p)
      if (bits & p) out.push_back({i, p, 2 * base + (p == cur ? 1 : 0), longTerm});
  }
  return out;
}

// Packs the place into one integer, frame * 4 + parity, which callers split with / 4 and % 4; -1
// means no such picture.
int TH264Dpb::FindPic(int picNum, bool longTerm) const {
  for (const auto& p : RefPictures(longTerm))
    if (p.num == picNum) return p.frame * 4 + p.parity;
  return -1;
}

// Builds a field list from a frame list by taking fields in turn, starting with the current
// parity. Each parity has its own cursor and passes over frames whose field is not marked. When
// one parity runs out, the rest of the other follows in order. For A (both), B (top only) and C
// (both) seen from a top field, the result is A top, A bottom, B top, C bottom, C top.
std::vector<TH264RefPic> TH264Dpb::Alternate(const std::vector<int>& frames, bool longTerm, int same) const {
  const int other = 3 - same;
  std::vector<TH264RefPic> out;
  std::size_t at[3] = {0, 0, 0};
  auto next = [&](int parity) {
    while (at[parity] < frames.size()) {
      const int f = frames[at[parity]++];
      if ((longTerm ? FFrames[f].long_ref : FFrames[f].short_ref) & parity) return f;
    }
    return -1;
  };
  for (int want = same;; want = want == same ? other : same) {
    const int f = next(want);
    if (f < 0) {
      const int rest = want == same ? other : same;
      for (int g; (g = next(rest)) >= 0;) out.push_back({g, rest, longTerm});
      return out;
    }
    out.push_back({f, want, longTerm});
  }
}

// Makes the default order first and then applies the slice's own changes. The slice must belong to
// the picture given to BeginPicture, because FindPic and the order counts use that picture's
// state. Intra slices get two empty lists.
void TH264Dpb::BuildLists(const TH264SliceHeader& h, const TH264Sps& sps, std::vector<TH264RefPic> lists[2]) const {
  lists[0].clear();
  lists[1].clear();
  if (h.IsIntra()) return;
  const int listCount = h.IsB() ? 2 : 1;
  std::vector<int> shortFrames, longFrames;
  for (int i = 0; i < int(FFrames.size()); ++i) {
    if (FFrames[i].short_ref) shortFrames.push_back(i);
    if (FFrames[i].long_ref) longFrames.push_back(i);
  }
  std::sort(longFrames.begin(), longFrames.end(),
            [&](int a, int b) { return FFrames[a].long_term_frame_idx < FFrames[b].long_term_frame_idx; });
  if (!h.field_pic_flag) {
    auto pocOf = [&](int i) { return std::min(FFrames[i].poc[0], FFrames[i].poc[1]); };
    // A frame can refer only to whole frames, so entries with a single marked field are left out.
    std::erase_if(shortFrames, [&](int i) { return FFrames[i].short_ref != 3; });
    std::erase_if(longFrames, [&](int i) { return FFrames[i].long_ref != 3; });
    if (!h.IsB()) {
      std::sort(shortFrames.begin(), shortFrames.end(),
                [&](int a, int b) { return FFrames[a].frame_num_wrap > FFrames[b].frame_num_wrap; });
      for (int i : shortFrames) lists[0].push_back({i, 0, false});
    } else {
      const int cur = std::min(FCurPoc[0], FCurPoc[1]);
      std::vector<int> before, after;
      // The first list starts with the nearest earlier pictures, the second with the nearest later
      // ones. At count 8 with references at 0, 4, 12 and 16, they are 4, 0, 12, 16 and 12, 16, 4,
      // 0.
      for (int i : shortFrames) (pocOf(i) < cur ? before : after).push_back(i);
      std::sort(before.begin(), before.end(), [&](int a, int b) { return pocOf(a) > pocOf(b); });
      std::sort(after.begin(), after.end(), [&](int a, int b) { return pocOf(a) < pocOf(b); });
      for (int i : before) lists[0].push_back({i, 0, false});
      for (int i : after) lists[0].push_back({i, 0, false});
      for (int i : after) lists[1].push_back({i, 0, false});
      for (int i : before) lists[1].push_back({i, 0, false});
    }
    for (int l = 0; l < listCount; ++l)
      for (int i : longFrames) lists[l].push_back({i, 0, true});
  } else {
    const int parity = parityOf(h);
    if (!h.IsB()) {
      // When a second field is decoded, the entry holding its reference first field takes part
      // here, so it can be predicted from that field.
      std::sort(shortFrames.begin(), shortFrames.end(),
                [&](int a, int b) { return FFrames[a].frame_num_wrap > FFrames[b].frame_num_wrap; });
      lists[0] = Alternate(shortFrames, false, parity);
    } else {
      auto pocOf = [&](int i) {
        const auto& f = FFrames[i];
        return f.short_ref == 3 ? std::min(f.poc[0], f.poc[1]) : f.short_ref == 1 ? f.poc[0] : f.poc[1];
      };
      const int cur = FCurPoc[parity - 1];
      std::vector<int> before, after;
      // Equality counts as earlier here, unlike for frames, because the first field of the same
      // frame may have the same order count.
      for (int i : shortFrames) (pocOf(i) <= cur ? before : after).push_back(i);
      std::sort(before.begin(), before.end(), [&](int a, int b) { return pocOf(a) > pocOf(b); });
      std::sort(after.begin(), after.end(), [&](int a, int b) { return pocOf(a) < pocOf(b); });
      std::vector<int> l0 = before, l1 = after;
      l0.insert(l0.end(), after.begin(), after.end());
      l1.insert(l1.end(), before.begin(), before.end());
      lists[0] = Alternate(l0, false, parity);
      lists[1] = Alternate(l1, false, parity);
    }
    for (int l = 0; l < listCount; ++l) {
      const auto longs = Alternate(longFrames, true, parity);
      lists[l].insert(lists[l].end(), longs.begin(), longs.end());
    }
  }
  auto same = [](const TH264RefPic& a, const TH264RefPic& b) {
    return a.frame == b.frame && a.parity == b.parity && a.long_term == b.long_term;
  };
  // With references on one side only, both lists come out the same; the swap gives the second one
  // a different first entry. It compares the complete lists, so it must come before they are cut
  // to size.
  if (h.IsB() && lists[1].size() > 1 && lists[0].size() == lists[1].size() &&
      std::equal(lists[0].begin(), lists[0].end(), lists[1].begin(), same))
    std::swap(lists[1][0], lists[1][1]);

  // Fields are numbered at twice the rate of frames, so the wrap doubles as well.
  const int max = sps.MaxFrameNum() * (h.field_pic_flag ? 2 : 1);
  const int currPicNum = h.field_pic_flag ? 2 * h.frame_num + 1 : h.frame_num;
  for (int l = 0; l < listCount; ++l) {
    auto& list = lists[l];
    const int size = h.num_ref_idx_active_minus1[l] + 1;
    list.resize(size);  // longer initial lists are cut, shorter ones padded with no picture
    int pred = currPicNum, refIdx = 0;
    for (const auto& c : h.changes[l]) {
      if (refIdx >= size) break;
      int found;
      if (c.idc < 2) {
        // Each step is relative to the previous number, starting at the current picture. With max
        // 16, current 2 and a value of 3, 2 - 4 wraps to 14; as that is above 2, the lookup uses
        // 14 - 16 = -2. pred keeps the unshifted 14 for the next step.
        const int abs = c.value + 1;
        int noWrap = c.idc == 0 ? pred - abs : pred + abs;
        if (c.idc == 0 && noWrap < 0) noWrap += max;
        if (c.idc == 1 && noWrap >= max) noWrap -= max;
        pred = noWrap;
        found = FindPic(noWrap > currPicNum ? noWrap - max : noWrap, false);
      } else {
        found = FindPic(c.value, true);
      }
      // A picture that is not found still takes a place as an empty entry, so later changes land
      // at their intended index.
      const TH264RefPic pic = found < 0 ? TH264RefPic{} : TH264RefPic{found / 4, found % 4, c.idc == 2};
      list.insert(list.begin() + refIdx, pic);
      // Inserting moves a picture rather than repeating it: bringing C to the front of A, B, C
      // gives C, A, B, C, and the later C is removed. If no duplicate is found, the resize drops
      // the last entry instead.
      for (int i = refIdx + 1; i < int(list.size()); ++i)
        if (pic.frame >= 0 && same(list[i], pic)) {
          list.erase(list.begin() + i);
          break;
        }
      ++refIdx;
      list.resize(size);
    }
  }
}

void TH264Dpb::UnmarkField(int frame, int parity, bool longTerm) {
  auto& bits = longTerm ? FFrames[frame].long_ref : FFrames[frame].short_ref;
  bits &= ~bitsOf(parity);
}

// Runs the commands in stream order, as a later one may depend on an earlier one. It clears bits
// but removes no entries, so FPairFrame and the packed indices remain valid; EndPicture clears out
// the empty entries.
void TH264Dpb::ApplyMarking() {
  const int cur = CurrPicNum();
  for (const auto& m : FCur.marking) {
    switch (m.op) {
      case 1: {
        // The number is a distance back from the current picture: from 10, a stored value of 2
        // selects 7.
        const int p = FindPic(cur - (m.difference_of_pic_nums_minus1 + 1), false);
        if (p >= 0) UnmarkField(p / 4, p % 4, false);
        break;
      }
      case 2: {
        const int p = FindPic(m.long_term_pic_num, true);
        if (p >= 0) UnmarkField(p / 4, p % 4, true);
        break;
      }
      case 3: {
        const int p = FindPic(cur - (m.difference_of_pic_nums_minus1 + 1), false);
        if (p < 0) break;
        // A long-term index belongs to one frame, so another holder loses it. The same frame is
        // spared, since its other field may already carry the index.
        for (int i = 0; i < int(FFrames.size()); ++i)
          if (i != p / 4 && FFrames[i].long_ref && FFrames[i].long_term_frame_idx == m.long_term_frame_idx)
            FFrames[i].long_ref = 0;
        auto& f = FFrames[p / 4];
        const int bits = bitsOf(p % 4);
        f.short_ref &= ~bits;
        f.long_ref |= bits;
        f.long_term_frame_idx = m.long_term_frame_idx;
        break;
      }
      case 4:
        // A value of 0 gives -1, which releases all long-term frames.
        FMaxLongTermFrameIdx = m.max_long_term_frame_idx_plus1 - 1;
        for (auto& f : FFrames)
          if (f.long_ref && f.long_term_frame_idx > FMaxLongTermFrameIdx) f.long_ref = 0;
        break;
      case 5:
        for (auto& f : FFrames) f.short_ref = f.long_ref = 0;
        FMaxLongTermFrameIdx = -1;
        break;
      case 6:
        // The first field of this frame may already hold the index and must keep it. The current
        // picture is only flagged here; EndPicture reads the index from the command again when it
        // stores the picture.
        for (int i = 0; i < int(FFrames.size()); ++i)
          if (i != FPairFrame && FFrames[i].long_ref && FFrames[i].long_term_frame_idx == m.long_term_frame_idx)
            FFrames[i].long_ref = 0;
        FCurLong = true;
        break;
    }
  }
}

// Called after the picture's slices, so the lists are built before its marking takes effect. A
// non-reference picture is not stored, but it still updates the field pairing and the reset flag.
void TH264Dpb::EndPicture(int surface) {
  const TH264SliceHeader& h = FCur;
  const int parity = parityOf(h);
  const bool mmco5 = h.HasMmco5();
  int poc[2] = {FCurPoc[0], FCurPoc[1]};
  int frameNum = h.frame_num;
  int longIdx = 0;
  if (h.nal_ref_idc) {
    if (h.IsIdr() && !FCurIsSecondField) {
      FFrames.clear();
      FCurLong = h.long_term_reference_flag;
      FMaxLongTermFrameIdx = FCurLong ? 0 : -1;
    } else if (h.adaptive_ref_pic_marking_mode_flag) {
      ApplyMarking();
      for (const auto& m : h.marking)
        if (m.op == 6) longIdx = m.long_term_frame_idx;
    } else if (!(FCurIsSecondField && FPairFrame >= 0)) {
      // A second field joining its stored first field needs no new place, so the window does not
      // move for it.
      SlidingWindow(std::max(FSps.max_num_ref_frames, 1));
    }
    if (mmco5) {
      // The picture counts from zero from now on.
      const int temp = parity == 0 ? std::min(poc[0], poc[1]) : poc[parity - 1];
      if (parity != 2) poc[0] -= temp;
      if (parity != 1) poc[1] -= temp;
      frameNum = 0;
    }
    const int bits = bitsOf(parity);
    // The second field is merged into the first one's entry, which keeps its surface. If the first
    // field was not a reference, the second gets an entry of its own.
    if (FCurIsSecondField && FPairFrame >= 0) {
      auto& f = FFrames[FPairFrame];
      (FCurLong ? f.long_ref : f.short_ref) |= bits;
      if (FCurLong) f.long_term_frame_idx = longIdx;
      f.poc[parity - 1] = poc[parity - 1];
    } else {
      TH264RefFrame f;
      f.surface = surface;
      f.frame_num = f.frame_num_wrap = frameNum;
      f.poc[0] = poc[0];
      f.poc[1] = poc[1];
      (FCurLong ? f.long_ref : f.short_ref) = bits;
      f.long_term_frame_idx = longIdx;
      FFrames.push_back(f);
    }
    FPrevRefFrameNum = frameNum;
    FPrevRefHadMmco5 = mmco5;
    if (mmco5) {
      FPrevMmco5Bottom = parity == 2;
      FPrevMmco5TopPoc = poc[0];
    }
  }
  FPrevPicHadMmco5 = mmco5;
  if (mmco5) FPrevFrameNum = 0;
  // Removal waits until FPairFrame is no longer needed. The order is kept, so a reference just
  // added is still the last entry, which the open_field mark below relies on.
  std::erase_if(FFrames, [](const TH264RefFrame& f) { return !f.IsRef(); });
  for (auto& f : FFrames) f.open_field = false;
  FLastFieldOpen = h.field_pic_flag && !FCurIsSecondField;
  if (FLastFieldOpen) {
    FLastFieldFrameNum = h.frame_num;
    FLastFieldParity = parity;
    if (h.nal_ref_idc && !FFrames.empty()) FFrames.back().open_field = true;
  }
}

// Tells whether a real reference still uses the surface, as a short-term or long-term picture and
// with either field.
bool TH264Dpb::SurfaceReferenced(int surface) const {
  for (const auto& f : FFrames)
    if (f.surface == surface && f.IsRef() && !f.non_existing) return true;
  return false;
}
