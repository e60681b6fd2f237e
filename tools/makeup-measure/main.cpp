// makeup-measure: where the makeup lands on real faces whose points are known.
//
//   makeup-measure cut FACES OUTDIR
//     Cuts every annotated face (the landmark trainer's *.face files: source photo, face box and 68
//     annotated points) out of its photo as a portrait of 2 x 2.2 box widths, the box 300 pixels
//     wide, and writes OUTDIR/NAME.png with the points in OUTDIR/NAME.txt.
//   makeup-measure score PORTRAITS RENDERS
//     RENDERS holds one folder per feature with the made-up portraits (NAME.png); each is compared
//     with the portrait as it was, and the change (largest channel difference) is scored by the
//     folder's name:
//       lips-*    share of the change outside the annotated outer lip line grown by 0.06 eye
//                 distances, and the change on the teeth (mean levels over the bright, unsaturated
//                 pixels inside the annotated mouth opening), and how much of their brightness
//                 the mouth's darkest pixels lose;
//       preset-*  the change on the teeth, and the share of the change inside the eye openings
//                 that lies outside the irises (found as for lens-*): a preset's lens, where it
//                 has one, is most of the paint there;
//       lens-*    share of the change outside the irises: per eye the iris marked by hand in
//                 PORTRAITS/NAME.iris (lines "EYE X Y R", EYE 0 the image's left; iris-marks
//                 writes them), else the darkest disc of 0.10 eye distances centred in the eye
//                 opening (which slides up onto the lashes of a lid that covers the iris's top),
//                 taken where it lies in the opening; the share of the iris left bare: per eye
//                 the share of that iris changed by less than 4 levels (the lens's own pupil
//                 hole among them), the mean over the eyes: a lens cut to a sliver scores well
//                 on the first figure, badly on this one;
//                 and the change on the irises' darkest fifth (the pupils);
//       eye-*     share of the change inside the eye openings, and the share more than a pixel
//                 inside them: the annotated points lie on the lid margin, where eyeliner and
//                 lashes belong, so the first share counts a line drawn right on the lash line
//                 (polygon edge pixels) as paint in the eye;
//       any other the mean change over the portrait.
//     Prints one row per feature (mean over the faces, the worst face) and writes every face's
//     numbers to RENDERS/scores.tsv (the lens's bare share last, -1 for the other features).
//   makeup-measure hair PORTRAITS BOXES RENDERS
//     BOXES holds NAME.boxes, lines "LABEL X Y W H" (LABEL hair, skin or wall; '#' starts a
//     comment), for the portraits dyed in RENDERS/NAME.png (render-hair.sh makes them from the
//     NAME.strokes beside the boxes). Prints per label the mean change (levels, the largest
//     channel difference) over the boxes, the hair boxes again for dark hair only, and how many
//     wall boxes change by more than 4 levels; writes every box to RENDERS/hair.tsv.
//   makeup-measure skin PORTRAITS RENDERS [BEFORE]
//     How much the skin makeup (foundation, powder, eye shadow, blush, the presets) changes the
//     cheeks (a disc of 0.18 eye distances on each, between the lower lid, the nostril and the
//     jaw) and the lids (from the upper lid six tenths of the way up to the brow), by the
//     cheeks' brightness (luma: dark below 110, medium to 145, light): the mean change over the
//     three channels and the mean change in brightness (signed), in levels. With BEFORE (renders
//     of the same features made earlier) each figure is shown as BEFORE -> RENDERS, over the
//     faces both have.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kBoxWidth = 300;
// Levels (the largest channel difference) a pixel must change by to count as painted.
constexpr double kChangedLevels = 4;

struct Annotated {
  std::vector<cv::Point2d> p;  // 68 points
  double iod = 0;
  cv::Vec3d iris[2];           // marked iris per eye (x, y, r); r 0 without a mark
};

double EyeDistance(const std::vector<cv::Point2d>& p) {
  cv::Point2d l(0, 0), r(0, 0);
  for (int i = 36; i < 42; ++i) l += p[i] / 6.0;
  for (int i = 42; i < 48; ++i) r += p[i] / 6.0;
  return cv::norm(l - r);
}

int Cut(const std::string& facesDir, const std::string& outDir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(facesDir))
    if (e.path().extension() == ".face") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  fs::create_directories(outDir);
  int written = 0;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line, source;
    int face = 0;
    cv::Rect box;
    std::vector<cv::Point2d> p68;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "source") std::getline(s >> std::ws, source);
      if (key == "face") s >> face;
      if (key == "box") s >> box.x >> box.y >> box.width >> box.height;
      if (key == "p68") {
        double x, y;
        while (s >> x >> y) p68.emplace_back(x, y);
      }
    }
    if (source.empty() || box.width <= 0 || p68.size() != 68) continue;
    cv::Mat photo = cv::imread(source, cv::IMREAD_COLOR);
    if (photo.empty()) continue;
    const double scale = static_cast<double>(kBoxWidth) / box.width;
    const int outW = 2 * kBoxWidth, outH = static_cast<int>(2.2 * kBoxWidth);
    const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
    cv::Mat affine = (cv::Mat_<double>(2, 3) << scale, 0, outW / 2.0 - scale * cx, 0, scale, outH / 2.0 - scale * cy);
    cv::Mat portrait;
    cv::warpAffine(photo, portrait, affine, cv::Size(outW, outH), cv::INTER_AREA, cv::BORDER_REPLICATE);
    const std::string name = fs::path(source).parent_path().filename().string() + "-" + fs::path(source).stem().string() +
                             "-" + std::to_string(face);
    cv::imwrite(outDir + "/" + name + ".png", portrait);
    std::ofstream out(outDir + "/" + name + ".txt");
    for (const auto& q : p68) out << scale * q.x + affine.at<double>(0, 2) << " " << scale * q.y + affine.at<double>(1, 2) << "\n";
    ++written;
  }
  std::printf("makeup-measure: %d portraits in %s\n", written, outDir.c_str());
  return 0;
}

bool ReadPoints(const std::string& path, Annotated& a) {
  std::ifstream in(path);
  double x, y;
  while (in >> x >> y) a.p.emplace_back(x, y);
  if (a.p.size() != 68) return false;
  a.iod = EyeDistance(a.p);
  std::ifstream marks(path.substr(0, path.size() - 4) + ".iris");
  int eye;
  double r;
  while (marks >> eye >> x >> y >> r)
    if ((eye == 0 || eye == 1) && r > 0) a.iris[eye] = cv::Vec3d(x, y, r);
  return a.iod > 0;
}

cv::Mat PolygonMask(const cv::Size& size, const std::vector<cv::Point2d>& p, int first, int last) {
  cv::Mat mask = cv::Mat::zeros(size, CV_8U);
  std::vector<cv::Point> poly;
  for (int i = first; i <= last; ++i) poly.emplace_back(cvRound(p[i].x), cvRound(p[i].y));
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_8);
  return mask;
}

// Largest channel difference per pixel.
cv::Mat Change(const cv::Mat& before, const cv::Mat& after) {
  cv::Mat diff;
  cv::absdiff(before, after, diff);
  std::vector<cv::Mat> c;
  cv::split(diff, c);
  cv::Mat m = cv::max(cv::max(c[0], c[1]), c[2]);
  cv::Mat out;
  m.convertTo(out, CV_64F);
  return out;
}

// Share of the change that lies where mask is set (-1 without change).
double ShareIn(const cv::Mat& change, const cv::Mat& mask) {
  const double total = cv::sum(change)[0];
  if (total <= 0) return -1;
  cv::Mat inside = cv::Mat::zeros(change.size(), CV_64F);
  change.copyTo(inside, mask);
  return cv::sum(inside)[0] / total;
}

// Mean change on the teeth (-1 when the mouth shows no teeth).
double TeethChange(const cv::Mat& before, const cv::Mat& change, const Annotated& a) {
  cv::Mat mouth = PolygonMask(before.size(), a.p, 60, 67);
  cv::erode(mouth, mouth, cv::Mat(), cv::Point(-1, -1), 1);
  double sum = 0;
  int n = 0;
  for (int y = 0; y < before.rows; ++y)
    for (int x = 0; x < before.cols; ++x) {
      if (!mouth.at<uchar>(y, x)) continue;
      const cv::Vec3b c = before.at<cv::Vec3b>(y, x);
      const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
      const double luma = 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2];
      if (luma < 100 || hi - lo > 45) continue;
      sum += change.at<double>(y, x);
      ++n;
    }
  return n >= 30 ? sum / n : -1;
}

// The iris of one eye: the marked one, else the darkest disc of 0.10 eye distances whose centre
// lies in the eye opening, taken where it lies in the opening.
cv::Mat EyeIris(const cv::Mat& grey, const Annotated& a, int eye) {
  const int r = std::max(2, cvRound(0.10 * a.iod));
  cv::Mat opening = PolygonMask(grey.size(), a.p, 36 + 6 * eye, 41 + 6 * eye);
  cv::Mat iris = cv::Mat::zeros(grey.size(), CV_8U);
  if (a.iris[eye][2] > 0) {
    cv::Mat disc = cv::Mat::zeros(grey.size(), CV_8U);
    cv::circle(disc, cv::Point(cvRound(a.iris[eye][0]), cvRound(a.iris[eye][1])), cvRound(a.iris[eye][2]),
               cv::Scalar(255), cv::FILLED);
    cv::bitwise_and(disc, opening, iris);
    return iris;
  }
  const cv::Rect bounds = cv::boundingRect(opening);
  double best = 1e9;
  cv::Point centre(-1, -1);
  for (int y = bounds.y; y < bounds.y + bounds.height; ++y)
    for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
      if (!opening.at<uchar>(y, x)) continue;
      double sum = 0;
      int n = 0, all = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          if (dx * dx + dy * dy > r * r) continue;
          ++all;
          const int px = x + dx, py = y + dy;
          if (px < 0 || py < 0 || px >= grey.cols || py >= grey.rows || !opening.at<uchar>(py, px)) continue;
          sum += grey.at<uchar>(py, px);
          ++n;
        }
      if (n * 10 < all * 3) continue;
      if (sum / n < best) best = sum / n, centre = cv::Point(x, y);
    }
  if (centre.x < 0) return iris;
  cv::Mat disc = cv::Mat::zeros(grey.size(), CV_8U);
  cv::circle(disc, centre, r, cv::Scalar(255), cv::FILLED);
  cv::bitwise_and(disc, opening, iris);
  return iris;
}

// Each eye's iris (EyeIris), found once for the measures that read them.
using Irises = std::array<cv::Mat, 2>;
Irises EyeIrises(const cv::Mat& before, const Annotated& a) {
  cv::Mat grey;
  cv::cvtColor(before, grey, cv::COLOR_BGR2GRAY);
  return {EyeIris(grey, a, 0), EyeIris(grey, a, 1)};
}

cv::Mat IrisMask(const Irises& irises) { return irises[0] | irises[1]; }

// The share of the iris the lens leaves bare: per eye the share of its pixels changed by less
// than kChangedLevels, the mean over the eyes that show an iris (-1 where none does).
double IrisLeftBare(const Irises& irises, const cv::Mat& change) {
  const cv::Mat bare = change < kChangedLevels;
  double sum = 0;
  int eyes = 0;
  for (const cv::Mat& iris : irises) {
    const int n = cv::countNonZero(iris);
    if (n == 0) continue;
    sum += static_cast<double>(cv::countNonZero(bare & iris)) / n;
    ++eyes;
  }
  return eyes ? sum / eyes : -1;
}

// How much of their brightness the mouth's darkest pixels lose (corners, the seam): 1 - the mean
// ratio after / before of the largest channel over the pixels inside the outer lip line whose
// largest channel is 8 to 59 (negative when they brighten; -9 for fewer than 10 of them).
double DarkLost(const cv::Mat& before, const cv::Mat& after, const Annotated& a) {
  const cv::Mat mouth = PolygonMask(before.size(), a.p, 48, 59);
  double sum = 0;
  int n = 0;
  for (int y = 0; y < before.rows; ++y)
    for (int x = 0; x < before.cols; ++x) {
      if (!mouth.at<uchar>(y, x)) continue;
      const cv::Vec3b b = before.at<cv::Vec3b>(y, x), c = after.at<cv::Vec3b>(y, x);
      const int vb = std::max({b[0], b[1], b[2]}), vc = std::max({c[0], c[1], c[2]});
      if (vb < 8 || vb >= 60) continue;
      sum += static_cast<double>(vc) / vb;
      ++n;
    }
  return n >= 10 ? 1 - sum / n : -9;
}

// The change on the pupils (levels): the mean over the darkest fifth of the iris pixels.
double PupilChange(const cv::Mat& before, const cv::Mat& change, const cv::Mat& iris) {
  cv::Mat grey;
  cv::cvtColor(before, grey, cv::COLOR_BGR2GRAY);
  std::vector<std::pair<int, double>> pixels;
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x)
      if (iris.at<uchar>(y, x)) pixels.emplace_back(grey.at<uchar>(y, x), change.at<double>(y, x));
  if (pixels.size() < 10) return -9;
  std::sort(pixels.begin(), pixels.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  const size_t n = pixels.size() / 5;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += pixels[i].second;
  return sum / n;
}

struct Row {
  std::vector<double> values;
  std::vector<std::string> faces;
  std::vector<double> teeth;
  std::vector<std::string> teethFaces;
  std::vector<double> extra;  // lips: dark lost; lens: pupil change; eye: the share off the lid line;
                              // preset: the lens paint off the iris
  std::vector<std::string> extraFaces;
  std::vector<double> bare;  // lens: the share of the iris left bare
  std::vector<std::string> bareFaces;
};

void Summarise(const char* what, const std::vector<double>& v, const std::vector<std::string>& faces, double goal,
               bool higherIsWorse) {
  if (v.empty()) {
    std::printf("  %-22s (no faces)\n", what);
    return;
  }
  double sum = 0, worst = v[0];
  size_t wi = 0;
  int over = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    sum += v[i];
    if (v[i] > worst) worst = v[i], wi = i;
    if (higherIsWorse && v[i] > goal) ++over;
  }
  std::printf("  %-22s %7.3f  worst %7.3f (%s)  over %g: %d of %zu\n", what, sum / v.size(), worst, faces[wi].c_str(), goal,
              over, v.size());
}

int Score(const std::string& portraits, const std::string& renders) {
  std::vector<fs::path> features;
  for (const auto& e : fs::directory_iterator(renders))
    if (e.is_directory()) features.push_back(e.path());
  std::sort(features.begin(), features.end());
  std::ofstream tsv(renders + "/scores.tsv");
  tsv << "feature\tface\tvalue\tteeth\textra\tbare\n";
  for (const fs::path& feature : features) {
    const std::string kind = feature.filename().string();
    const bool lips = kind.rfind("lips-", 0) == 0, preset = kind.rfind("preset-", 0) == 0;
    const bool lens = kind.rfind("lens-", 0) == 0, eye = kind.rfind("eye-", 0) == 0;
    Row row;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(feature))
      if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const std::string name = f.stem().string();
      Annotated a;
      if (!ReadPoints(portraits + "/" + name + ".txt", a)) continue;
      cv::Mat before = cv::imread(portraits + "/" + name + ".png", cv::IMREAD_COLOR);
      cv::Mat after = cv::imread(f.string(), cv::IMREAD_COLOR);
      if (before.empty() || after.size() != before.size()) continue;
      const cv::Mat change = Change(before, after);
      double value = -1, teeth = -1, extra = -9, bare = -1;
      if (lips) {
        cv::Mat grown = PolygonMask(before.size(), a.p, 48, 59);
        const int g = std::max(1, cvRound(0.06 * a.iod));
        cv::dilate(grown, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * g + 1, 2 * g + 1)));
        const double inside = ShareIn(change, grown);
        if (inside >= 0) value = 1 - inside;
        extra = DarkLost(before, after, a);
      }
      if (lips || preset) teeth = TeethChange(before, change, a);
      if (preset) {
        // A preset's lens is most of what paints in the eye openings (the rest is kept out).
        const cv::Mat openings = PolygonMask(before.size(), a.p, 36, 41) | PolygonMask(before.size(), a.p, 42, 47);
        cv::Mat inOpening = cv::Mat::zeros(change.size(), CV_64F);
        change.copyTo(inOpening, openings);
        const double inside = ShareIn(inOpening, IrisMask(EyeIrises(before, a)));
        if (inside >= 0) extra = 1 - inside;
      }
      if (lens) {
        const Irises irises = EyeIrises(before, a);
        const cv::Mat iris = IrisMask(irises);
        const double inside = ShareIn(change, iris);
        if (inside >= 0) value = 1 - inside;
        extra = PupilChange(before, change, iris);
        bare = IrisLeftBare(irises, change);
      }
      if (eye) {
        cv::Mat openings = PolygonMask(before.size(), a.p, 36, 41) | PolygonMask(before.size(), a.p, 42, 47);
        value = ShareIn(change, openings);
        cv::Mat deep;
        cv::erode(openings, deep, cv::Mat(), cv::Point(-1, -1), 1);
        if (value >= 0) extra = ShareIn(change, deep);
      }
      if (!lips && !preset && !lens && !eye) value = cv::mean(change)[0];
      if (value >= 0) row.values.push_back(value), row.faces.push_back(name);
      if (teeth >= 0) row.teeth.push_back(teeth), row.teethFaces.push_back(name);
      if (extra > -9) row.extra.push_back(extra), row.extraFaces.push_back(name);
      if (bare >= 0) row.bare.push_back(bare), row.bareFaces.push_back(name);
      tsv << kind << "\t" << name << "\t" << value << "\t" << teeth << "\t" << extra << "\t" << bare << "\n";
    }
    std::printf("%s\n", kind.c_str());
    if (lips) Summarise("lips outside (share)", row.values, row.faces, 0.15, true);
    if (lips || preset) Summarise("teeth (levels)", row.teeth, row.teethFaces, 8, true);
    if (preset) Summarise("opening paint off iris", row.extra, row.extraFaces, 0.15, true);
    if (lips) Summarise("dark lost (share)", row.extra, row.extraFaces, 0.5, true);
    if (lens) Summarise("outside iris (share)", row.values, row.faces, 0.15, true);
    if (lens) Summarise("iris left bare (share)", row.bare, row.bareFaces, 0.15, true);
    if (lens) Summarise("pupil change (levels)", row.extra, row.extraFaces, 0, false);
    if (eye) Summarise("inside opening (share)", row.values, row.faces, 0.05, true);
    if (eye) Summarise("off the lid line (share)", row.extra, row.extraFaces, 0.05, true);
    if (!lips && !preset && !lens && !eye) Summarise("mean change (levels)", row.values, row.faces, 0, false);
  }
  return 0;
}

// Mean change of the hair dye in hand-labelled boxes: the hair's should be large, the skin's and
// the wall's none.
int Hair(const std::string& portraits, const std::string& boxesDir, const std::string& renders) {
  constexpr double kWallLimit = 4, kDarkHair = 70;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(boxesDir))
    if (e.path().extension() == ".boxes") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, std::vector<double>> byLabel;
  std::map<std::string, std::vector<std::string>> facesOf;
  std::ofstream tsv(renders + "/hair.tsv");
  tsv << "face\tlabel\tx\ty\tw\th\tluma\tchange\n";
  int faces = 0;
  for (const fs::path& f : files) {
    const std::string name = f.stem().string();
    const cv::Mat before = cv::imread(portraits + "/" + name + ".png", cv::IMREAD_COLOR);
    const cv::Mat after = cv::imread(renders + "/" + name + ".png", cv::IMREAD_COLOR);
    if (before.empty() || after.size() != before.size()) {
      std::fprintf(stderr, "makeup-measure: no render of %s\n", name.c_str());
      continue;
    }
    ++faces;
    const cv::Mat change = Change(before, after);
    cv::Mat grey;
    cv::cvtColor(before, grey, cv::COLOR_BGR2GRAY);
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      std::istringstream s(line);
      std::string label;
      cv::Rect r;
      if (!(s >> label >> r.x >> r.y >> r.width >> r.height)) continue;
      r &= cv::Rect(0, 0, before.cols, before.rows);
      if (r.empty()) continue;
      const double luma = cv::mean(grey(r))[0], value = cv::mean(change(r))[0];
      byLabel[label].push_back(value), facesOf[label].push_back(name);
      if (label == "hair" && luma < kDarkHair) byLabel["hair (dark)"].push_back(value), facesOf["hair (dark)"].push_back(name);
      tsv << name << "\t" << label << "\t" << r.x << "\t" << r.y << "\t" << r.width << "\t" << r.height << "\t" << luma
          << "\t" << value << "\n";
    }
  }
  std::printf("hair dye on %d faces (mean change in levels per box)\n", faces);
  // The worst box: hair's least dyed, the others' most.
  for (const auto& [label, values] : byLabel) {
    const bool hair = label.rfind("hair", 0) == 0;
    size_t worst = 0;
    int over = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      if (hair ? values[i] < values[worst] : values[i] > values[worst]) worst = i;
      if (values[i] > kWallLimit) ++over;
    }
    std::printf("  %-12s %7.2f  worst %6.2f (%s)", label.c_str(),
                std::accumulate(values.begin(), values.end(), 0.0) / values.size(), values[worst],
                facesOf[label][worst].c_str());
    if (label == "wall") std::printf("  over %g: %d of %zu", kWallLimit, over, values.size());
    std::printf("\n");
  }
  return faces ? 0 : 1;
}

// ---- skin: the change on cheeks and lids by skin tone --------------------------------------------

// The cheeks: per side a disc of 0.18 eye distances at the middle of the lower lid, the nostril
// and the jaw point below the eye's outer corner.
cv::Mat CheekMask(const cv::Size& size, const Annotated& a) {
  cv::Mat mask = cv::Mat::zeros(size, CV_8U);
  const int r = std::max(2, cvRound(0.18 * a.iod));
  const cv::Point2d left = ((a.p[40] + a.p[41]) / 2.0 + a.p[31] + a.p[2]) / 3.0;
  const cv::Point2d right = ((a.p[46] + a.p[47]) / 2.0 + a.p[35] + a.p[14]) / 3.0;
  for (const cv::Point2d& c : {left, right}) cv::circle(mask, cv::Point(cvRound(c.x), cvRound(c.y)), r, cv::Scalar(255), cv::FILLED);
  return mask;
}

// The lids: from each upper lid (points 36-39, 42-45) six tenths of the way up to the brow above
// it, the eye openings left out.
cv::Mat LidMask(const cv::Size& size, const Annotated& a) {
  cv::Mat mask = cv::Mat::zeros(size, CV_8U);
  const int lids[2][4] = {{36, 37, 38, 39}, {42, 43, 44, 45}};
  const int brows[2][4] = {{17, 19, 20, 21}, {22, 23, 24, 26}};
  for (int eye = 0; eye < 2; ++eye) {
    std::vector<cv::Point> poly;
    for (int i = 0; i < 4; ++i) poly.emplace_back(cvRound(a.p[lids[eye][i]].x), cvRound(a.p[lids[eye][i]].y));
    for (int i = 3; i >= 0; --i) {
      const cv::Point2d q = a.p[lids[eye][i]] + 0.6 * (a.p[brows[eye][i]] - a.p[lids[eye][i]]);
      poly.emplace_back(cvRound(q.x), cvRound(q.y));
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_8);
  }
  mask.setTo(0, PolygonMask(size, a.p, 36, 41) | PolygonMask(size, a.p, 42, 47));
  return mask;
}

double Luma(const cv::Vec3b& c) { return 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2]; }

// Over the mask: the mean change over the three channels and the mean change in brightness.
cv::Vec2d MaskedChange(const cv::Mat& before, const cv::Mat& after, const cv::Mat& mask) {
  double channels = 0, luma = 0;
  int n = 0;
  for (int y = 0; y < before.rows; ++y)
    for (int x = 0; x < before.cols; ++x) {
      if (!mask.at<uchar>(y, x)) continue;
      const cv::Vec3b b = before.at<cv::Vec3b>(y, x), c = after.at<cv::Vec3b>(y, x);
      channels += (std::abs(b[0] - c[0]) + std::abs(b[1] - c[1]) + std::abs(b[2] - c[2])) / 3.0;
      luma += Luma(c) - Luma(b);
      ++n;
    }
  return n ? cv::Vec2d(channels / n, luma / n) : cv::Vec2d(0, 0);
}

// The change a rendering makes on the cheeks and on the lids.
struct SkinChange {
  cv::Vec2d cheeks, lids;
};

int SkinTone(double cheekLuma) { return cheekLuma < 110 ? 0 : cheekLuma < 145 ? 1 : 2; }

int Skin(const std::string& portraits, const std::string& renders, const std::string& earlier) {
  const char* kFeatures[] = {"foundation", "powder",   "eye-shadow", "blush-1",  "blush-2",  "preset-0", "preset-1",
                             "preset-2",   "preset-3", "preset-4",   "preset-5", "preset-6", "preset-7"};
  const char* kTones[] = {"dark", "medium", "light"};
  struct Face {
    Annotated a;
    cv::Mat before, cheeks, lids;
    int tone = 0;
  };
  std::map<std::string, Face> faces;
  auto face = [&](const std::string& name) -> Face* {
    auto it = faces.find(name);
    if (it != faces.end()) return it->second.before.empty() ? nullptr : &it->second;
    Face& f = faces[name];
    if (!ReadPoints(portraits + "/" + name + ".txt", f.a)) return nullptr;
    f.before = cv::imread(portraits + "/" + name + ".png", cv::IMREAD_COLOR);
    if (f.before.empty()) return nullptr;
    f.cheeks = CheekMask(f.before.size(), f.a);
    f.lids = LidMask(f.before.size(), f.a);
    f.tone = SkinTone(cv::mean(f.before, f.cheeks).dot(cv::Scalar(0.114, 0.587, 0.299)));
    return &f;
  };
  auto change = [&](const std::string& dir, const std::string& name, Face& f, SkinChange& out) {
    const cv::Mat after = cv::imread(dir + "/" + name + ".png", cv::IMREAD_COLOR);
    if (after.size() != f.before.size()) return false;
    out = {MaskedChange(f.before, after, f.cheeks), MaskedChange(f.before, after, f.lids)};
    return true;
  };
  std::printf("levels: mean change over the three channels / mean change in brightness%s\n",
              earlier.empty() ? "" : " (before -> after)");
  std::printf("%-11s %-6s", "feature", "region");
  for (const char* t : kTones) std::printf("  %-27s", t);
  std::printf("\n");
  for (const char* feature : kFeatures) {
    const std::string dir = renders + "/" + feature;
    if (!fs::is_directory(dir)) continue;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    // sums[tone][earlier?][cheeks / lids]
    cv::Vec2d sums[3][2][2] = {};
    int counts[3] = {};
    for (const std::string& name : names) {
      Face* f = face(name);
      SkinChange now, then;
      if (!f || !change(dir, name, *f, now)) continue;
      if (!earlier.empty() && !change(earlier + "/" + feature, name, *f, then)) continue;
      sums[f->tone][0][0] += now.cheeks, sums[f->tone][0][1] += now.lids;
      sums[f->tone][1][0] += then.cheeks, sums[f->tone][1][1] += then.lids;
      ++counts[f->tone];
    }
    for (int region = 0; region < 2; ++region) {
      std::printf("%-11s %-6s", region ? "" : feature, region ? "lids" : "cheeks");
      for (int t = 0; t < 3; ++t) {
        char cell[64] = "-";
        if (counts[t]) {
          const cv::Vec2d now = sums[t][0][region] / counts[t], then = sums[t][1][region] / counts[t];
          if (earlier.empty())
            std::snprintf(cell, sizeof cell, "%5.1f / %+5.1f (%d)", now[0], now[1], counts[t]);
          else
            std::snprintf(cell, sizeof cell, "%4.1f/%+5.1f -> %4.1f/%+5.1f (%d)", then[0], then[1], now[0], now[1],
                          counts[t]);
        }
        std::printf("  %-27s", cell);
      }
      std::printf("\n");
    }
  }
  return 0;
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: makeup-measure cut FACES OUTDIR\n"
               "       makeup-measure score PORTRAITS RENDERS\n"
               "       makeup-measure hair PORTRAITS BOXES RENDERS\n"
               "       makeup-measure skin PORTRAITS RENDERS [BEFORE]\n"
               "  cut: annotated faces (*.face below FACES) as portraits with their points\n"
               "  score: each feature folder of RENDERS against the portraits (see the source's head)\n"
               "  hair: the hair dye's change in the labelled boxes of BOXES (see the source's head)\n"
               "  skin: the change on cheeks and lids by skin tone, against BEFORE's renders if given\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    Usage(stdout);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "cut") return Cut(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "score") return Score(argv[2], argv[3]);
  if (argc == 5 && std::string(argv[1]) == "hair") return Hair(argv[2], argv[3], argv[4]);
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "skin") return Skin(argv[2], argv[3], argc == 5 ? argv[4] : "");
  Usage(stderr);
  return 2;
}
