/*
 * Writes the text of a handler's exception to the error log.
 */
#include "engine/core/event.h"

#include <string>

#include "engine/core/log.h"

namespace tf::detail {

void LogHandlerFault(const char* what) { Log::Error(std::string("An event handler failed: ") + what); }

}  // namespace tf::detail
