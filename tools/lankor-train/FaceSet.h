// Annotated training faces: reading the annotator's face files, the split by person into training
// and held-out faces, and cutting a face out as the portrait the location works on.
#pragma once
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "tools/lankor-train/LandmarkMapping.h"

namespace lankor_train {

struct Face {
  std::string source;  // image path
  std::string group;   // "photo", "padded" (a tight crop padded out), "thumbs" or "video-<name>"
  cv::Rect box;        // frontal cascade box in the source image
  Annotation p68{};
  Layout p103{};
  bool test = false;

  bool IsVideo() const { return group.rfind("video-", 0) == 0; }
  // Number of the frame within its video, counted from 0 (from the file name), 0 for photos.
  int FrameNumber() const;
};

// Reads every *.face file below `dir` (sorted by path so runs repeat); unreadable files are skipped.
std::vector<Face> ReadFaces(const std::string& dir);

// Held out: every third photo person, the whole second session of a training person, and a
// stretch at the end of the first video; every other face trains.
// The person a face shows, as far as the file names tell: a video, a photo name without its
// crop or number suffix, or the face itself in a group photo (`facesInSource` faces).
std::string PersonKey(const Face& f, int facesInSource);
// `third` (0, 1 or 2) chooses which third of the photo people is held out, for cross-checks.
void SplitByPerson(std::vector<Face>& faces, int third = 2);
// The third named by LANKOR_HELD_OUT_THIRD (0, 1 or 2), 2 when it is not set; the trainer and the
// evaluation read it alike so that they agree on the split.
int HeldOutThird();

// The source a face comes from, for leave-one-source-out runs: "video-franck" (with the stills of
// that person) and "video-cap" (both sessions of the other video person) for the video people,
// "thumbs", else the folder the photo was unpacked into ("opencv", "dlib", "clm", ...).
std::string SourceOf(const Face& f, int facesInSource);
// Holds out every face of `source` whole; every other face trains.
void HoldOutSource(std::vector<Face>& faces, const std::string& source);
// The split of this run: the source named by LANKOR_HOLD_OUT_SOURCE held out when it is set, else
// the split by person of HeldOutThird(). The trainer and the evaluation both use it.
void SplitForRun(std::vector<Face>& faces);

// The training recipe LANKOR_RECIPE names: "plain" trains on the faces as they are (the recipe of
// the earlier model); "augmented", the default, also on copies made as photos reach the library;
// "turned" is "augmented" with shape copies also tilted by up to 20 degrees in the picture and
// turned out of it (TurnFace).
bool AugmentedRecipe();
bool TurnedRecipe();

// The portrait the location works on: 2 x 2.1 box sizes around the box centre, scaled so that the
// box is 200 pixels wide (400 x 420), optionally turned by `angle` degrees and scaled by `zoom`
// about the box centre, and with the box moved by (`shiftX`, `shiftY`) box widths. The result maps
// source coordinates to the portrait.
constexpr int kPortraitWidth = 400;
constexpr int kPortraitHeight = 420;
constexpr int kPortraitBox = 200;
cv::Mat PortraitTransform(const cv::Rect& box, double angle = 0.0, double zoom = 1.0, double shiftX = 0.0,
                          double shiftY = 0.0);

// How the face boxes sit on the faces, measured on the training photo faces: the spread (standard
// deviation) of the eye midpoint's place in the box, in box widths, and of the log of the eye
// distance over the box width. Jittered training copies move and scale the box by as much.
struct BoxSpread {
  double x = 0.0, y = 0.0, scale = 0.0;
  int faces = 0;
};
BoxSpread MeasureBoxSpread(const std::vector<Face>& faces);
Pt Apply(const cv::Mat& affine, Pt p);

// Grey image cache: loading a large photo once for all its faces.
class GreySource {
 public:
  const cv::Mat& Load(const std::string& path);

 private:
  std::string path_;
  cv::Mat grey_;
};

// The face's box after the portrait transform: (100, 110, 200, 200) for an unjittered portrait.
cv::Rect PortraitBox();

}  // namespace lankor_train
