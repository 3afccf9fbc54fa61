// Input scripts come from the command line (--input, --replay): any bytes must load or be
// refused with the file and line, never crash; whatever loads must play without a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/input/input_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Log::SetEchoToStderr(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    tf::InputScriptLoad load = tf::ParseInputScript(text, "fuzz.json");
    if (!load.script) {
        // A refusal always says where.
        if (load.error.rfind("fuzz.json:", 0) != 0 || load.line < 1) std::abort();
        return 0;
    }
    tf::InputScriptPlayer player(std::move(*load.script));
    tf::InputState state;
    // A few seconds of frames at the headless frame time, with the moments the script names.
    for (int64_t frame = 0; frame < 300; ++frame) {
        const double seconds = static_cast<double>(frame) * 0.02;
        player.Apply(state, frame, seconds);
        state.Tick();
        if (player.Finished(frame, seconds)) break;
    }
    return 0;
}
