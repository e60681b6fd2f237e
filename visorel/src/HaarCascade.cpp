/*
 * Turns the text of a staged classifier into a heap-allocated tree of stages, classifiers and
 * nodes. The loader takes its texts from a compiled-in table or from numbered files, which it
 * first measures and then reads into one block, and passes them as a null-terminated pointer array
 * to the parser. The parser walks each text with a token reader and fills zeroed records, so a
 * half-built cascade can go to the release function at any point of failure. Errors are reported
 * through the cv1 status, which the loader clears on entry and checks again before it returns.
 */
#include "visorel/src/HaarCascade.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace visorel {
namespace {

constexpr const char* kLoader = "cvLoadHaarClassifierCascade";

// Reads the whitespace-separated tokens of one stage text; never reads past its NUL.
class TokenReader {
 public:
  explicit TokenReader(const char* text) : p_(text), end_(text + std::strlen(text)) {}

  // The whole token must be a decimal number, so "12x" and "3.5" fail. errno is cleared first
  // because strtol sets it on overflow but does not reset it on success.
  bool Int(int& out) {
    std::string tok;
    if (!Next(tok)) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(tok.c_str(), &end, 10);
    if (*end || errno || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
  }

  bool Float(float& out) {
    std::string tok;
    if (!Next(tok)) return false;
    char* end = nullptr;
    out = std::strtof(tok.c_str(), &end);
    return !*end;
  }

  bool Word(std::string& out) { return Next(out) && out.size() <= 99; }

  // Bytes left: no count may ask for more records than there are characters to describe them.
  long Remaining() const { return static_cast<long>(end_ - p_); }

 private:
  // Skips leading whitespace and copies the following run. Fails at the end of the text and on a
  // token longer than 127 characters.
  bool Next(std::string& tok) {
    while (*p_ && std::strchr(" \t\r\n\f\v", *p_)) ++p_;
    const char* start = p_;
    while (*p_ && !std::strchr(" \t\r\n\f\v", *p_)) ++p_;
    if (p_ == start || p_ - start > 127) return false;
    tok.assign(start, p_);
    return true;
  }

  const char* p_;
  const char* end_;
};

bool ParseClassifier(TokenReader& in, CvHaarClassifier& c) {
  int n;
  if (!in.Int(n) || n < 1 || n > in.Remaining()) return false;
  // One block holds all five arrays: n = 1 needs 64 + 4 + 8 bytes for the node and 8 for its two
  // alphas, 84 in all. The features come first, so freeing haar_feature frees everything.
  std::size_t bytes = n * (sizeof(CvHaarFeature) + sizeof(float) + 2 * sizeof(int)) + (n + 1) * sizeof(float);
  auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
  if (!block) return false;
  c.count = n;
  c.haar_feature = reinterpret_cast<CvHaarFeature*>(block);
  c.threshold = reinterpret_cast<float*>(c.haar_feature + n);
  c.left = reinterpret_cast<int*>(c.threshold + n);
  c.right = c.left + n;
  c.alpha = reinterpret_cast<float*>(c.right + n);
  for (int k = 0; k < n; ++k) {
    CvHaarFeature& f = c.haar_feature[k];
    int r;
    if (!in.Int(r) || r < 1 || r > 3) return false;
    // Rectangles from r up to 2 keep the zeros from calloc, and their width of 0 marks them as
    // unused later on.
    for (int i = 0; i < r; ++i) {
      int band;
      // The band value is read only to move past it; nothing stores it.
      CvHaarRect& rect = f.rect[i];
      if (!in.Int(rect.r.x) || !in.Int(rect.r.y) || !in.Int(rect.r.width) || !in.Int(rect.r.height) ||
          !in.Int(band) || !in.Float(rect.weight))
        return false;
    }
    std::string word;
    if (!in.Word(word)) return false;
    f.tilted = word.rfind("tilted", 0) == 0;
    // With n = 2, node 0 may link to node 1 or to alphas 0, -1 and -2, while node 1 may link only
    // to alphas.
    if (!in.Float(c.threshold[k]) || !in.Int(c.left[k]) || !in.Int(c.right[k])) return false;
    // Links point forward to a node or end at one of the n + 1 alphas, so every walk ends.
    for (int link : {c.left[k], c.right[k]})
      if ((link > 0 && (link <= k || link >= n)) || (link <= 0 && -link > n)) return false;
  }
  for (int k = 0; k <= n; ++k)
    if (!in.Float(c.alpha[k])) return false;
  return true;
}

// Reads a classifier count, that many classifiers and then the stage threshold. On failure the
// stage keeps what it has allocated, and ReleaseHaarCascade frees it.
bool ParseStage(const char* text, CvHaarStageClassifier& stage) {
  TokenReader in(text);
  int count;
  if (!in.Int(count) || count < 0 || count > in.Remaining()) return false;
  stage.classifier = static_cast<CvHaarClassifier*>(std::calloc(count > 0 ? count : 1, sizeof(CvHaarClassifier)));
  if (!stage.classifier) return false;
  // Set before the classifiers are parsed so that a release after a failure visits them all; those
  // not reached have a null haar_feature, which free ignores.
  stage.count = count;
  for (int j = 0; j < count; ++j)
    if (!ParseClassifier(in, stage.classifier[j])) return false;
  return in.Float(stage.threshold);
}

}  // namespace

CvHaarClassifierCascade* ParseCartCascade(const char* const* texts, int count, int width, int height) {
  if (!texts || count < 0) {
    CV1_ERROR(cv1::StsNullPtr, kLoader, "");
    return nullptr;
  }
  // Header and stage records share one zeroed block. The zeros matter: a stage that was never
  // parsed has a null classifier, which the release skips.
  auto* cascade = static_cast<CvHaarClassifierCascade*>(
      std::calloc(1, sizeof(CvHaarClassifierCascade) + count * sizeof(CvHaarStageClassifier)));
  if (!cascade) {
    CV1_ERROR(cv1::StsBackTrace, kLoader, "Inner function failed.");
    return nullptr;
  }
  cascade->count = count;
  cascade->orig_window_size = cvSize(width, height);
  cascade->stage_classifier = reinterpret_cast<CvHaarStageClassifier*>(cascade + 1);
  for (int i = 0; i < count; ++i) {
    if (!texts[i] || !ParseStage(texts[i], cascade->stage_classifier[i])) {
      char msg[64];
      std::snprintf(msg, sizeof msg, "Invalid stage text %d", i);
      CV1_ERROR(cv1::StsError, kLoader, msg);
      ReleaseHaarCascade(&cascade);
      return nullptr;
    }
  }
  return cascade;
}

// Frees from the inside out, since the counts and pointers needed for the inner blocks live in the
// outer ones. Accepts a null or partly filled cascade and clears the caller's pointer.
void ReleaseHaarCascade(CvHaarClassifierCascade** cascade) {
  if (!cascade || !*cascade) return;
  CvHaarClassifierCascade* c = *cascade;
  for (int i = 0; i < c->count; ++i) {
    CvHaarStageClassifier& stage = c->stage_classifier[i];
    if (!stage.classifier) continue;
    for (int j = 0; j < stage.count; ++j) std::free(stage.classifier[j].haar_feature);
    std::free(stage.classifier);
  }
  std::free(c);
  *cascade = nullptr;
}

CvHaarClassifierCascade* cvLoadHaarClassifierCascade(bool frontal, const char* directory, CvSize window) {
  // A failure left over from an earlier call must not fail this load.
  cv1::SetErrStatus(cv1::StsOk);
  if (!directory) {
    CV1_ERROR(cv1::StsNullPtr, kLoader, "Null path");
    return nullptr;
  }
  const char* const* texts = nullptr;
  char* block = nullptr;
  int count = 0;
  if (std::strcmp(directory, kDefaultFaceCascade) == 0) {
    texts = frontal ? FrontalFaceCascade : ProfileFaceCascade;
    while (texts[count]) ++count;
  } else {
    std::vector<long> sizes;
    std::vector<std::string> names;
    long total = 0;
    // First pass: measures the files 0, 1, 2 and so on, and stops at the first that cannot be
    // opened, so a gap in the numbering ends the cascade.
    for (int d = 0; d < kMaxStageFiles; ++d) {
      std::string name = std::string(directory) + "/" + std::to_string(d) + "/AdaBoostCARTHaarClassifier.txt";
      FILE* f = std::fopen(name.c_str(), "rb");
      if (!f) break;
      long size = -1;
      if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
      std::fclose(f);
      // Comparing with what is left of the limit keeps total from ever passing it.
      if (size < 0 || size > kMaxStageFileBytes - total) {
        CV1_ERROR(cv1::StsBackTrace, kLoader, "Inner function failed.");
        return nullptr;
      }
      total += size;
      sizes.push_back(size);
      names.push_back(std::move(name));
    }
    count = static_cast<int>(sizes.size());
    if (count > 0) {
      std::size_t pointers = (count + 1) * sizeof(char*);
      // Room for count + 1 pointers, then the texts, with one extra byte each for the terminating
      // NUL.
      block = static_cast<char*>(std::malloc(pointers + total + count));
      if (!block) {
        CV1_ERROR(cv1::StsBackTrace, kLoader, "Inner function failed.");
        return nullptr;
      }
      auto** table = reinterpret_cast<char**>(block);
      char* text = block + pointers;
      for (int d = 0; d < count; ++d) {
        FILE* f = std::fopen(names[d].c_str(), "rb");
        if (!f) {
          CV1_ERROR(cv1::StsError, kLoader, "");
          std::free(block);
          return nullptr;
        }
        // A file that shrank since it was measured leaves its text shorter, never unterminated.
        std::size_t got = std::fread(text, 1, sizes[d], f);
        std::fclose(f);
        text[got] = '\0';
        table[d] = text;
        text += sizes[d] + 1;
      }
      table[count] = nullptr;
      texts = table;
    }
  }
  if (count == 0) {
    CV1_ERROR(cv1::StsBadArg, kLoader, "Invalid path");
    return nullptr;
  }
  CvHaarClassifierCascade* cascade = ParseCartCascade(texts, count, window.width, window.height);
  // The parsed cascade holds numbers only and no pointers into the texts, so the block can go. It
  // is null for the built-in table, which is not freed.
  std::free(block);
  if (cv1::GetErrStatus() < 0) ReleaseHaarCascade(&cascade);
  return cascade;
}

}  // namespace visorel
