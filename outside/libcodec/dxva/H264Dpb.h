#pragma once
// The reference pictures of an H.264 stream: picture order counts, the decoded reference
// picture marking (sliding window and memory management operations), frame number gaps and the
// reference picture lists of each slice.
#include <vector>
#include "outside/libcodec/dxva/H264SliceHeader.h"

struct TH264RefFrame {
  int surface = -1;
  int frame_num = 0;
  int frame_num_wrap = 0;
  int long_term_frame_idx = 0;
  int poc[2] = {0, 0};  // top, bottom
  int short_ref = 0;    // bit 0 top field, bit 1 bottom field
  int long_ref = 0;
  bool non_existing = false;
  bool open_field = false;  // the first field of a pair whose second is still to come
  bool IsRef() const { return short_ref || long_ref; }
};

// One entry of a reference picture list.
struct TH264RefPic {
  int frame = -1;   // index in Frames(); -1: no picture
  int parity = 0;   // 0 frame, 1 top field, 2 bottom field
  bool long_term = false;
};

class TH264Dpb {
 public:
  // Order counts of the picture the header starts (its first slice); frame number gaps are filled
  // first. Returns {top, bottom}.
  std::pair<int, int> BeginPicture(const TH264SliceHeader& h, const TH264Sps& sps);
  // The slice's two lists, each num_ref_idx_active long (entries without a picture: frame -1).
  void BuildLists(const TH264SliceHeader& h, const TH264Sps& sps, std::vector<TH264RefPic> lists[2]) const;
  // Marks the decoded picture begun last, on `surface`, and keeps it when it is a reference.
  void EndPicture(int surface);
  void Clear();

  const std::vector<TH264RefFrame>& Frames() const { return FFrames; }
  bool SurfaceReferenced(int surface) const;
  // The picture begun last completes a field pair.
  bool IsSecondField() const { return FCurIsSecondField; }

 private:
  struct TPicNum {
    int frame, parity, num;
    bool long_term;
  };
  std::vector<TPicNum> RefPictures(bool longTerm) const;
  int CurrPicNum() const;
  void SlidingWindow(int maxRefs);
  void ApplyMarking();
  int FindPic(int picNum, bool longTerm) const;  // index in FFrames of the picture's frame, -1
  void UnmarkField(int frame, int parity, bool longTerm);
  void UpdateWraps();
  // Fields of a list of frames, alternating parity from the current field's (1 top, 2 bottom).
  std::vector<TH264RefPic> Alternate(const std::vector<int>& frames, bool longTerm, int parity) const;
  bool FCurLong = false;  // the current picture was made a long-term reference

  std::vector<TH264RefFrame> FFrames;
  // The picture in decoding.
  TH264SliceHeader FCur;
  TH264Sps FSps;
  int FCurPoc[2] = {0, 0};
  bool FCurIsSecondField = false;
  int FPairFrame = -1;  // for a second field: the frame holding its first field
  // Order-count and frame-number state of the pictures before.
  int FPrevPocMsb = 0, FPrevPocLsb = 0;
  int FPrevFrameNumOffset = 0, FPrevFrameNum = 0, FPrevRefFrameNum = 0;
  bool FPrevRefHadMmco5 = false, FPrevPicHadMmco5 = false, FPrevMmco5Bottom = false;
  int FPrevMmco5TopPoc = 0;
  int FMaxLongTermFrameIdx = -1;  // -1: no long-term frame indices
  bool FLastFieldOpen = false;    // the last picture was a first field waiting for its pair
  int FLastFieldFrameNum = -1, FLastFieldParity = 0;
};
