// The program's entry: the process defaults first (they may start the program again in place), then the program
// itself, loaded only now. The entry links none of the program's libraries: a restart that adds a default then
// costs a bare process instead of loading and relocating the toolkit's libraries twice, and the runtimes load
// with the defaults already in their environment.
#include "oxacommon/ProcessDefaults.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    // The program's library lies beside the running executable: its path comes from the executable itself,
    // never from the arguments, the working folder or a search path.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
    {
        std::fprintf(stderr, "GrovanithModeler: the program's own path could not be read: %s\n",
                     error.message().c_str());
        return 1;
    }
    const std::string strLibrary = (executable.parent_path() / "libgrovanith_program.so").string();
    void* pLibrary = dlopen(strLibrary.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (pLibrary == nullptr)
    {
        std::fprintf(stderr, "GrovanithModeler: the program could not be loaded: %s\n", dlerror());
        return 1;
    }
    using FnRun = int (*)(int, char**);
    const auto pfnRun = reinterpret_cast<FnRun>(dlsym(pLibrary, "GrovanithRunModeler"));
    if (pfnRun == nullptr)
    {
        std::fprintf(stderr, "GrovanithModeler: %s holds no program\n", strLibrary.c_str());
        return 1;
    }
    return pfnRun(argc, argv);
}
