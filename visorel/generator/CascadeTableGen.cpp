// Build-time generator: turns a published boosted Haar cascade (XML, stump or tree classifiers,
// "opencv-cascade-classifier" form) into a C++ table of stage texts that the library parses at
// start-up. Numbers are written with six decimals.
//
//   visorel_cascade_gen OUT.cpp NAME=FILE.xml [NAME=FILE.xml ...]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Element {
  std::string name;
  std::string text;
  std::vector<std::unique_ptr<Element>> children;

  const Element& child(const std::string& n) const {
    for (const auto& c : children)
      if (c->name == n) return *c;
    throw std::runtime_error("missing element <" + n + "> in <" + name + ">");
  }
  const Element* find(const std::string& n) const {
    for (const auto& c : children)
      if (c->name == n) return c.get();
    return nullptr;
  }
};

// Enough XML for the cascade files: elements, text, comments and the declaration.
class Parser {
 public:
  explicit Parser(std::string s) : s_(std::move(s)) {}

  std::unique_ptr<Element> parseDocument() {
    auto root = std::make_unique<Element>();
    root->name = "#document";
    parseContent(*root, "");
    return root;
  }

 private:
  void parseContent(Element& parent, const std::string& closing) {
    while (pos_ < s_.size()) {
      if (s_[pos_] != '<') {
        std::size_t end = s_.find('<', pos_);
        if (end == std::string::npos) end = s_.size();
        parent.text.append(s_, pos_, end - pos_);
        pos_ = end;
        continue;
      }
      if (s_.compare(pos_, 4, "<!--") == 0) {
        skipPast("-->");
      } else if (s_.compare(pos_, 2, "<?") == 0) {
        skipPast("?>");
      } else if (s_.compare(pos_, 2, "</") == 0) {
        std::size_t end = s_.find('>', pos_);
        if (end == std::string::npos) throw std::runtime_error("unterminated closing tag");
        std::string name = trim(s_.substr(pos_ + 2, end - pos_ - 2));
        if (name != closing) throw std::runtime_error("mismatched </" + name + ">, expected </" + closing + ">");
        pos_ = end + 1;
        return;
      } else {
        std::size_t end = s_.find('>', pos_);
        if (end == std::string::npos) throw std::runtime_error("unterminated tag");
        std::string tag = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.pop_back();
        auto el = std::make_unique<Element>();
        el->name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        if (!selfClosing) parseContent(*el, el->name);
        parent.children.push_back(std::move(el));
      }
    }
    if (!closing.empty()) throw std::runtime_error("unexpected end of file in <" + closing + ">");
  }

  void skipPast(const char* marker) {
    std::size_t end = s_.find(marker, pos_);
    if (end == std::string::npos) throw std::runtime_error(std::string("missing ") + marker);
    pos_ = end + std::string(marker).size();
  }

  static std::string trim(const std::string& t) {
    std::size_t a = t.find_first_not_of(" \t\r\n");
    std::size_t b = t.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  }

  std::string s_;
  std::size_t pos_ = 0;
};

std::vector<double> numbers(const Element& e) {
  std::istringstream in(e.text);
  std::vector<double> v;
  std::string tok;
  while (in >> tok) {
    char* end = nullptr;
    double d = std::strtod(tok.c_str(), &end);
    if (end == tok.c_str() || *end) throw std::runtime_error("not a number: " + tok);
    v.push_back(d);
  }
  return v;
}

struct Rect {
  int x, y, w, h;
  double weight;
};

struct Feature {
  std::vector<Rect> rects;
  bool tilted = false;
};

// The trainer's name for a feature's shape; only "tilted..." changes how it is evaluated.
std::string FeatureKind(const Feature& f) {
  std::string prefix = f.tilted ? "tilted_" : "haar_";
  const auto& r = f.rects;
  if (r.size() == 2) {
    const Rect& a = r[0];
    const Rect& b = r[1];
    if (b.h == a.h && b.w * 2 == a.w) return prefix + "x2";
    if (b.h == a.h && b.w * 3 == a.w) return prefix + "x3";
    if (b.h == a.h && b.w * 4 == a.w) return prefix + "x4";
    if (b.w == a.w && b.h * 2 == a.h) return prefix + "y2";
    if (b.w == a.w && b.h * 3 == a.h) return prefix + "y3";
    if (b.w == a.w && b.h * 4 == a.h) return prefix + "y4";
    if (b.w * 3 == a.w && b.h * 3 == a.h) return prefix + "point";
  }
  if (r.size() == 3) return prefix + "x2_y2";
  return prefix + "feature";
}

std::string Fixed6(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

std::vector<std::string> StageTexts(const Element& doc) {
  const Element& cascade = doc.child("opencv_storage").child("cascade");
  std::vector<Feature> features;
  for (const auto& f : cascade.child("features").children) {
    Feature feat;
    if (const Element* t = f->find("tilted")) feat.tilted = numbers(*t).at(0) != 0;
    for (const auto& r : f->child("rects").children) {
      auto v = numbers(*r);
      if (v.size() != 5) throw std::runtime_error("a rectangle needs five numbers");
      feat.rects.push_back({(int)v[0], (int)v[1], (int)v[2], (int)v[3], v[4]});
    }
    if (feat.rects.empty() || feat.rects.size() > 3) throw std::runtime_error("a feature needs 1 to 3 rectangles");
    features.push_back(std::move(feat));
  }

  std::vector<std::string> texts;
  for (const auto& stage : cascade.child("stages").children) {
    const auto& weak = stage->child("weakClassifiers").children;
    std::ostringstream out;
    out << weak.size() << "\n";
    for (const auto& c : weak) {
      auto nodes = numbers(c->child("internalNodes"));
      auto leaves = numbers(c->child("leafValues"));
      if (nodes.empty() || nodes.size() % 4 != 0) throw std::runtime_error("internal nodes come in fours");
      std::size_t n = nodes.size() / 4;
      if (leaves.size() != n + 1) throw std::runtime_error("a classifier of n nodes needs n + 1 leaves");
      out << n << "\n";
      for (std::size_t k = 0; k < n; ++k) {
        int left = (int)nodes[4 * k], right = (int)nodes[4 * k + 1];
        std::size_t fi = (std::size_t)nodes[4 * k + 2];
        const Feature& f = features.at(fi);
        out << f.rects.size();
        for (const Rect& r : f.rects)
          out << " " << r.x << " " << r.y << " " << r.w << " " << r.h << " 0 " << Fixed6(r.weight);
        out << " " << FeatureKind(f) << "\n" << Fixed6(nodes[4 * k + 3]) << " " << left << " " << right << "\n";
      }
      for (std::size_t k = 0; k <= n; ++k) out << (k ? " " : "") << Fixed6(leaves[k]);
      out << "\n";
    }
    out << Fixed6(numbers(stage->child("stageThreshold")).at(0)) << "\n";
    texts.push_back(out.str());
  }
  if (texts.empty()) throw std::runtime_error("no stages");
  return texts;
}

// One literal a line keeps every literal short.
void WriteTable(std::ostream& out, const std::string& name, const std::vector<std::string>& texts) {
  out << "extern const char* const " << name << "[] = {\n";
  for (const auto& t : texts) {
    std::size_t start = 0;
    while (start < t.size()) {
      std::size_t end = t.find('\n', start);
      out << "  \"" << t.substr(start, end - start) << "\\n\"\n";
      start = end + 1;
    }
    out << "  ,\n";
  }
  out << "  nullptr};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: visorel_cascade_gen OUT.cpp NAME=FILE.xml...\n";
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated by visorel_cascade_gen from the published cascades; do not edit.\n"
           "namespace visorel {\n\n";
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      std::size_t eq = arg.find('=');
      if (eq == std::string::npos) throw std::runtime_error("expected NAME=FILE: " + arg);
      std::string file = arg.substr(eq + 1);
      std::ifstream in(file, std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + file);
      std::stringstream content;
      content << in.rdbuf();
      auto doc = Parser(content.str()).parseDocument();
      WriteTable(out, arg.substr(0, eq), StageTexts(*doc));
    }
    out << "}  // namespace visorel\n";
    std::ofstream f(argv[1], std::ios::binary);
    f << out.str();
    if (!f) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "visorel_cascade_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
