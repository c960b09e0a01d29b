#pragma once
// The program-binary cache of the render-mode shader programs: read once per process, at the first shader
// program record or shader loading, into the process-wide program table.
struct SShaderProgram;

// Empties the record ({0, -1}); the first call of the process also reads the cache, and counts as having done
// so whether or not there was anything to read.
void LoadShaderCache(SShaderProgram& program);

// Whether this process has read the cache.
bool HasReadShaderCache();

// Writes the programs of the process-wide table to the cache file at the end of a run, or deletes the file with
// bDelete (caching switched off, or a clear asked for). The cache holds no driver binaries yet: nothing is written.
void SaveShaderCache(bool bDelete);
