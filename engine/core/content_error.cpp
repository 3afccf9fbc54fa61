/*
 * Turns a list of faults into one newline-separated text, or into one error log entry per fault,
 * in list order.
 */
#include "engine/core/content_error.h"

#include "engine/core/log.h"

namespace tf {

std::string JoinErrors(const std::vector<LoadError>& errors) {
    std::string s;
    for (const LoadError& e : errors) s += (s.empty() ? "" : "\n") + e.ToString();
    return s;
}

void LogErrors(const std::vector<LoadError>& errors) {
    for (const LoadError& e : errors) Log::Error(e.ToString());
}

}  // namespace tf
