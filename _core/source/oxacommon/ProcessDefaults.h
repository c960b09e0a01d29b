#pragma once
// Process-wide defaults every program of the project sets first thing in main.
//
// OpenMP's waiting worker threads sleep (the passive wait policy) unless the user's environment already
// names a policy: an idle worker that spins burns a core that other work (other programs, the test shards
// running side by side) needs, and the compute gains nothing from it.
//
// The C library's allocator backs its heaps with transparent huge pages ("glibc.malloc.hugetlb=1" in
// GLIBC_TUNABLES) unless the user's tunables already name that setting: a whole tree is some hundreds of MB
// touched once, and in 4 KB pages a command-line export of a large tree spent a fifth of its time in some
// 50,000 page faults (2,500 with huge pages). Where the system offers no huge pages the setting does nothing.
//
// Both runtimes read their environment when they are loaded, before main runs; so when a default had to be
// added, the program starts itself again in place (same executable, same arguments, the completed
// environment), once.

// Adds the defaults the environment lacks; true when it added any. A setting of the user's stays as it is.
bool SetProcessEnvironmentDefaults();

// Called first in main: SetProcessEnvironmentDefaults and, when it added anything, the restart in place so
// that the runtimes read it. Returns when nothing was added or the restart was not possible (the program
// then runs on with the runtime's own defaults).
void ApplyProcessDefaults(int argc, char** argv);
