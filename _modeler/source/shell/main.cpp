// The program's entry: the process defaults first (they may start the program again in place), then the run.
#include "oxacommon/ProcessDefaults.h"
#include "shell/ProgramEntry.h"

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    return RunModeler(argc, argv);
}
