#pragma once
// SIGTERM and SIGINT end a run the way closing the window does: the loops see the request,
// the quit notice goes out and progress is saved, and the process exits with status 0.
namespace tf::StopSignal {

// Installs the handlers; safe to call more than once. Installed before SDL starts, SDL leaves
// them alone (it only takes signals that still have their default action).
void Install();

// True once SIGTERM or SIGINT has arrived.
bool Received();

}  // namespace tf::StopSignal
