#pragma once
// The benchmark's rows of model files (--samples, --model FILE): each file opened as the program opens it
// (LoadTreeFile into a batch main window with the program's services and its batch OpenGL context through EGL
// when the machine has one), computed (ComputeSynchronously) and exported to OBJ (CExportManager::Export with the
// export's default settings), on each thread count. A table row per stage, one JSON line per run, and whether
// OpenGL ran. No display is needed (Qt's offscreen platform unless the environment names one).
#include <string>
#include <vector>

// Runs the rows of the bundled sample models beside the executables ("<application>/../samples/*.gvm", by name)
// when bSamples, then of the given files. The exit code: 0, or 1 when a file did not open or export.
int RunModelFileBenchmark(int argc, char** argv, bool bSamples, const std::vector<std::string>& vecModels,
                          const std::vector<int>& vecThreads, int nRepeat, bool bJsonOnly);
