#pragma once
// Ticks the input session at the start of every frame, before the fixed steps, and writes the
// recording when the run ends.
#include <string>

#include "engine/core/runtime.h"

namespace tf {

struct AppOptions;

class InputService final : public RuntimeService {
public:
    ~InputService() override;
    void BeginFrame() override;
};

// What the command line asks of input: --input FILE, --replay FILE, --record FILE, and live
// devices in window runs. Installs the service once per runtime; a bad script fails with
// "<file>:<line> <field>: <what>" (the run then exits with status 2). Registered as a run setup, so
// RunApp calls it; tools that drive a Runtime themselves may call it directly.
bool SetUpInputForRun(const AppOptions& options, Runtime& rt, std::string* error);

}  // namespace tf
