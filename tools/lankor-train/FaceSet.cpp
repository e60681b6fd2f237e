/*
 * Loads the annotated faces in a repeatable order, marks which are held out, and supplies the
 * geometry that places a face in its portrait. ReadFaces comes first, then SplitForRun, which sets
 * the test flags and in the split by person also removes some frames. MeasureBoxSpread skips
 * held-out faces, so it has to run after the split. PersonKey and SourceOf depend on how many
 * faces share an image, which is why both splits count the faces per source over the whole list
 * before they ask. Environment variables choose the split and the recipe.
 */
#include "tools/lankor-train/FaceSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

namespace lankor_train {

// Reads the digits between the last underscore and the last dot, so "clip_0150.png" gives 150. A
// dot before the underscore belongs to a folder or an inner part of the name and gives 0.
int Face::FrameNumber() const {
  const size_t us = source.rfind('_'), dot = source.rfind('.');
  if (!IsVideo() || us == std::string::npos || dot == std::string::npos || dot < us) return 0;
  return std::atoi(source.substr(us + 1, dot - us - 1).c_str());
}

namespace {

// Each key sets its own bit in have, and only the full sum 1 + 2 + 4 + 8 + 16 = 31 makes a face.
// The lines may come in any order, and unknown keys are passed over.
bool ReadFace(const std::string& path, Face& f) {
  std::ifstream in(path);
  std::string line;
  int have = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "source") {
      // Takes the rest of the line, as a path may contain spaces.
      std::getline(s >> std::ws, f.source);
      have |= 1;
    } else if (key == "group") {
      s >> f.group;
      have |= 2;
    } else if (key == "box") {
      s >> f.box.x >> f.box.y >> f.box.width >> f.box.height;
      have |= s ? 4 : 0;
    } else if (key == "p68") {
      for (Pt& p : f.p68) s >> p.x >> p.y;
      // The stream fails if any of the 136 numbers is missing or malformed, and the bit then stays
      // unset.
      have |= s ? 8 : 0;
    } else if (key == "p103") {
      for (Pt& p : f.p103) s >> p.x >> p.y;
      have |= s ? 16 : 0;
    }
  }
  // Later code divides by the box width, so an empty box must not get through.
  return have == 31 && f.box.width > 0 && f.box.height > 0;
}

}  // namespace

std::vector<Face> ReadFaces(const std::string& dir) {
  std::vector<std::string> paths;
  // A folder that is missing or cannot be read holds no faces; the callers say so and stop.
  std::error_code error;
  // The error_code forms keep the walk from throwing. An error ends it, and the files found up to
  // then are still read.
  for (std::filesystem::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && it->path().extension() == ".face") paths.push_back(it->path().string());
  if (error) std::fprintf(stderr, "cannot read the faces folder %s: %s\n", dir.c_str(), error.message().c_str());
  std::sort(paths.begin(), paths.end());
  std::vector<Face> faces;
  for (const std::string& p : paths) {
    Face f;
    if (ReadFace(p, f)) faces.push_back(std::move(f));
  }
  // One order for every run, whatever the annotator's output names were.
  std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    return a.source != b.source ? a.source < b.source : a.box.x < b.box.x;
  });
  return faces;
}

// The tests go from the surest sign to the weakest, and the file name counts only when none of the
// others applies. Faces with equal keys stay on the same side of the split by person, except
// within a video split by frame number.
std::string PersonKey(const Face& f, int facesInSource) {
  if (f.IsVideo()) return f.group;
  // Padded crops lie in one folder per person.
  if (f.group == "padded") return std::filesystem::path(f.source).parent_path().filename().string();
  // Each face of a group photo is its own person.
  if (facesInSource > 2) return f.source + "#" + std::to_string(f.box.x) + "," + std::to_string(f.box.y);
  // For example, "Portrait_02_crop.jpg" becomes "portrait_02_crop", loses "_crop" and then the
  // trailing "_02", and ends as "portrait".
  std::string name = std::filesystem::path(f.source).stem().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* suffix : {"_crop", "_small"})
    if (const size_t at = name.find(suffix); at != std::string::npos) name.erase(at);
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '_' ||
                           name.back() == '-'))
    name.pop_back();
  // Stills of a video person belong to that person.
  if (name == "franck") return "video-franck";
  return name;
}

void SplitByPerson(std::vector<Face>& faces, int third) {
  std::map<std::string, int> perSource;
  for (const Face& f : faces) ++perSource[f.source];
  // People are numbered in the order their sources were added (the first ones together), so
  // that a new source leaves the split of the earlier ones as it was.
  auto rank = [](const std::string& source) {
    // The rank is the first half of the map key, so it outweighs the name. A new source needs a
    // higher rank of its own; at 0 its people would sort in among the earlier ones and shift their
    // numbers.
    if (source == "johns") return 1;
    if (source == "kphotoalbum") return 2;
    return 0;
  };
  std::map<std::pair<int, std::string>, int> ordered;
  for (const Face& f : faces)
    if (!f.IsVideo() && f.group != "thumbs") {
      const int n = perSource[f.source];
      ordered.emplace(std::make_pair(rank(SourceOf(f, n)), PersonKey(f, n)), 0);
    }
  std::map<std::string, int> people;
  int i = 0;
  // A person found under two ranks keeps the first number, as emplace does not overwrite, though
  // the counter still moves on.
  for (const auto& entry : ordered)
    if (entry.first.second != "video-franck") people.emplace(entry.first.second, i++);
  for (Face& f : faces) {
    const std::string key = PersonKey(f, perSource[f.source]);
    // With third = 2 the people numbered 2, 5, 8 and so on are held out. Photo stills of the first
    // video's person have its key but not its group, and were given no number, so they reach the
    // last branch and train.
    if (f.group == "video-cap13_edit2") f.test = true;
    else if (f.group == "video-franck") f.test = f.FrameNumber() >= 4700;  // the video's last frames
    else if (people.count(key)) f.test = people[key] % 3 == third;
    else f.test = false;
  }
  // Frames just before the held-out stretch look almost the same: keep them out of training.
  faces.erase(std::remove_if(faces.begin(), faces.end(),
                             [](const Face& f) {
                               // These faces are removed, not just left unmarked, because every
                               // face without the test flag trains.
                               return f.group == "video-franck" && f.FrameNumber() >= 4500 && f.FrameNumber() < 4700;
                             }),
              faces.end());
}

// Values outside 0 to 2 fall back to 2, while text that is not a number reads as 0.
int HeldOutThird() {
  const char* v = std::getenv("LANKOR_HELD_OUT_THIRD");
  const int third = v ? std::atoi(v) : 2;
  return third >= 0 && third <= 2 ? third : 2;
}

std::string SourceOf(const Face& f, int facesInSource) {
  if (f.group == "thumbs") return "thumbs";
  if (f.group == "video-cap12_edit" || f.group == "video-cap13_edit2") return "video-cap";
  const std::string person = PersonKey(f, facesInSource);
  if (person == "video-franck") return person;
  if (f.IsVideo()) return f.group;
  // The folder below the unpacked images' "img" folder; the parent folder when there is none.
  const std::filesystem::path path(f.source);
  // Holds the path part before the current one, so the part right after "img" is returned:
  // "data/img/setA/p1/a.jpg" gives "setA".
  std::string previous;
  for (const auto& part : path.parent_path())
    if (previous == "img") return part.string();
    else previous = part.string();
  return path.parent_path().filename().string();
}

void HoldOutSource(std::vector<Face>& faces, const std::string& source) {
  std::map<std::string, int> perSource;
  for (const Face& f : faces) ++perSource[f.source];
  // Sets every flag afresh, so an earlier split leaves no trace; a name that matches no source
  // holds out nothing.
  for (Face& f : faces) f.test = SourceOf(f, perSource[f.source]) == source;
}

void SplitForRun(std::vector<Face>& faces) {
  const char* source = std::getenv("LANKOR_HOLD_OUT_SOURCE");
  // A variable that is set but empty counts as not set.
  if (source && *source) HoldOutSource(faces, source);
  else SplitByPerson(faces, HeldOutThird());
}

bool AugmentedRecipe() {
  const char* v = std::getenv("LANKOR_RECIPE");
  // Any value but "plain" means augmented, so "turned" and unknown words count too.
  return !(v && std::string(v) == "plain");
}

bool TurnedRecipe() {
  const char* v = std::getenv("LANKOR_RECIPE");
  return v && std::string(v) == "turned";
}

// getRotationMatrix2D turns and scales about the centre but leaves it in place; the two additions
// then move it to the portrait's middle. A box at (50, 60) of 100 x 100 has k = 2 and centre (100,
// 110), so x maps to 2x and y to 2y - 10, and its corner lands on (100, 110).
cv::Mat PortraitTransform(const cv::Rect& box, double angle, double zoom, double shiftX, double shiftY) {
  const double k = static_cast<double>(kPortraitBox) / box.width * zoom;
  const cv::Point2f centre(static_cast<float>(box.x + box.width * (0.5 + shiftX)),
                           static_cast<float>(box.y + box.height / 2.0 + box.width * shiftY));
  cv::Mat m = cv::getRotationMatrix2D(centre, angle, k);
  m.at<double>(0, 2) += kPortraitWidth / 2.0 - centre.x;
  m.at<double>(1, 2) += kPortraitHeight / 2.0 - centre.y;
  return m;
}

BoxSpread MeasureBoxSpread(const std::vector<Face>& faces) {
  double sx = 0, sy = 0, ss = 0, qx = 0, qy = 0, qs = 0;
  int n = 0;
  for (const Face& f : faces) {
    if (f.test || f.IsVideo() || f.group == "thumbs") continue;
    Pt l, r;  // eyelid centroids
    for (int i = 0; i < 6; ++i) {
      l.x += f.p68[36 + i].x / 6, l.y += f.p68[36 + i].y / 6;
      r.x += f.p68[42 + i].x / 6, r.y += f.p68[42 + i].y / 6;
    }
    const double w = f.box.width;
    const double x = ((l.x + r.x) / 2 - f.box.x) / w, y = ((l.y + r.y) / 2 - f.box.y) / w;
    // The logarithm makes twice as large and half as large equally far from the middle.
    const double s = std::log(std::hypot(r.x - l.x, r.y - l.y) / w);
    sx += x, sy += y, ss += s, qx += x * x, qy += y * y, qs += s * s;
    ++n;
  }
  BoxSpread b;
  b.faces = n;
  // The sample deviation divides by n - 1, so one face gives no spread; faces still reports the
  // count.
  if (n < 2) return b;
  // For 0.4 and 0.6 the sums are 1.0 and 0.52, which gives sqrt(0.02), about 0.14. Rounding can
  // push the difference just below zero when all values agree, hence the max.
  auto sd = [n](double sum, double squares) { return std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1))); };
  b.x = sd(sx, qx);
  b.y = sd(sy, qy);
  b.scale = sd(ss, qs);
  return b;
}

// The matrix must be 2 x 3 and of doubles, as PortraitTransform makes it.
Pt Apply(const cv::Mat& m, Pt p) {
  return {m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2),
          m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2)};
}

// Keeps only the last image, which is enough while faces of one source follow each other, as
// ReadFaces sorts them. The reference shows the new image after a call with another path. A failed
// read is kept as an empty matrix and not tried again for the same path.
const cv::Mat& GreySource::Load(const std::string& path) {
  if (path != path_) {
    grey_ = cv::imread(path, cv::IMREAD_GRAYSCALE);
    path_ = path;
  }
  return grey_;
}

cv::Rect PortraitBox() {
  return {kPortraitWidth / 2 - kPortraitBox / 2, kPortraitHeight / 2 - kPortraitBox / 2, kPortraitBox, kPortraitBox};
}

}  // namespace lankor_train
