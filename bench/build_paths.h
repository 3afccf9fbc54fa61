#pragma once
// The content folder of the checkout the benchmarks were built from (defined in a generated file).
namespace tf::build {
extern const char kBenchContentDir[];
}
