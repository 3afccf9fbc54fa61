#pragma once
// The composition root: the one place that says what a run of the game consists of.

namespace tf {

// Wires every service, start-up hook and report filler of a run, in order. Call once, before
// RunApp or before the first Runtime of a test; a second call does nothing.
void ComposeRun();

}  // namespace tf
