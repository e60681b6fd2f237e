// The demos take a file prefix as their first argument: an option there (--help, a typo) must not
// become the name of the files they write.
#pragma once
#include <cstdio>
#include <cstring>

// -1: go on; otherwise the exit code: 0 after --help / -h, 2 after any other option but the allowed one.
inline int AnswerDemoOptions(int argc, char** argv, const char* usage, const char* allowed = nullptr) {
  if (argc < 2 || argv[1][0] != '-') return -1;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (allowed && std::strcmp(argv[1], allowed) == 0) return -1;
  std::fprintf(stderr, "unknown option %s\n%s", argv[1], usage);
  return 2;
}
