/*
 * Passes GameMain the program name separately from the other arguments.
 */
#include <string>
#include <vector>

#include "game/app/GameMain.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return drift::GameMain(args, argv[0], DRIFT_SOURCE_ASSETS);
}
