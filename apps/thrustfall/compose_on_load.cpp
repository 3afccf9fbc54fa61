// For executables whose main() is not ours (benchmarks, fuzz targets): the run is composed as the
// program loads. The game and the tests call ComposeRun from their own main().
#include "apps/thrustfall/compose_run.h"

namespace {
[[maybe_unused]] const bool g_composed = (tf::ComposeRun(), true);
}  // namespace
