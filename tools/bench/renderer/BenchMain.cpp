// The one main of the renderer benchmarks; the other files of this folder only add benchmarks.
// "Ours/<case>" runs are set against the "<Peer>/<case>" runs of the same case at the end.
#include "tools/bench/imaging/RatioReporter.h"

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
