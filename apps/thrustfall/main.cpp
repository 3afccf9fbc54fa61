#include <iostream>

#include "apps/thrustfall/compose_run.h"
#include "engine/app/app.h"

int main(int argc, char** argv) {
    static tf::AppOptions options;  // in the browser the run outlives main()
    std::string error;
    if (!tf::ParseArgs(argc, argv, &options, &error)) {
        if (!error.empty()) std::cerr << "thrustfall: " << error << "\n";
        std::cerr << tf::Usage();
        return error.empty() ? tf::kExitOk : tf::kExitBadInput;
    }
    tf::ComposeRun();
    return tf::RunApp(options);
}
