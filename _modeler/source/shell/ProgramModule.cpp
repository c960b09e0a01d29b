// The program's body as its entry (main.cpp) loads it: the whole run under a name of C linkage, the one symbol
// the entry looks up.
#include "shell/ProgramEntry.h"

extern "C" __attribute__((visibility("default"))) int GrovanithRunModeler(int argc, char** argv)
{
    return RunModeler(argc, argv);
}
