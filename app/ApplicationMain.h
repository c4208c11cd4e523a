#pragma once

namespace pellum {

// Runs the application until its last window closes; answers the exit status.
int applicationMain(int argc, char** argv);

}  // namespace pellum
