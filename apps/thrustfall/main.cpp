/*
 * Splits the command line between the game and the engine and then plays one run. The practice
 * flag is taken out first, since the remaining words go to tf::ParseArgs, and a refusal from
 * either prints the usage and ends the program. Only then does ComposeRun wire the run, with a
 * practice setup added behind its own when a slower rate was asked for, before RunApp starts.
 */
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "apps/thrustfall/compose_run.h"
#include "engine/app/app.h"
#include "game/practice/practice_mode.h"

namespace {
// The game's own flags, taken out before the runtime's parser sees the rest:
//   --practice [0.5|0.25]   fly levels in practice, at half speed unless a rate is given
bool TakeGameFlags(int argc, char** argv, std::vector<char*>* rest, float* practice, std::string* error) {
    rest->push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--practice") != 0) {
            rest->push_back(argv[i]);
            continue;
        }
        *practice = 0.5f;
        // A following word counts as the rate unless it begins with two dashes: "--practice
        // --record" keeps 0.5 and leaves --record for the next pass, while "--practice 1" is
        // refused.
        if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
            const std::string v = argv[++i];
            if (v == "0.5") {
                *practice = 0.5f;
            } else if (v == "0.25") {
                *practice = 0.25f;
            } else {
                *error = "--practice takes 0.5 or 0.25, not " + v;
                return false;
            }
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    static tf::AppOptions options;  // in the browser the run outlives main()
    std::string error;
    std::vector<char*> rest;
    // Static, so the captureless lambda below can read it whenever the setup runs; 1 means the
    // flag was not given.
    static float practice = 1.0f;
    if (!TakeGameFlags(argc, argv, &rest, &practice, &error)) {
        std::cerr << "thrustfall: " << error << "\n" << tf::Usage() << "  game: --practice [0.5|0.25]\n";
        return tf::kExitBadInput;
    }
    if (!tf::ParseArgs(static_cast<int>(rest.size()), rest.data(), &options, &error)) {
        if (!error.empty()) std::cerr << "thrustfall: " << error << "\n";
        std::cerr << tf::Usage() << "  game: --practice [0.5|0.25]\n";
        // A false return without an error text still prints the usage, but counts as success.
        return error.empty() ? tf::kExitOk : tf::kExitBadInput;
    }
    tf::ComposeRun();
    if (practice < 1.0f)
        tf::AddRunSetup([](const tf::AppOptions&, tf::Runtime&, std::string*) { return tf::PracticeMode::SetRate(practice); });
    return tf::RunApp(options);
}
