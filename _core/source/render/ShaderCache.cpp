#include "render/ShaderCache.h"

#include "render/ShaderProgram.h"

#include <atomic>

namespace
{
std::atomic<bool> g_bShaderCacheRead{false};
} // namespace

void LoadShaderCache(SShaderProgram& program)
{
    program.m_uiProgram = 0;
    program.m_nCBLocation = -1;
    // The cache holds driver program binaries; without a store of them there is nothing to read yet, and the
    // process counts as having read it.
    g_bShaderCacheRead.exchange(true);
}

bool HasReadShaderCache()
{
    return g_bShaderCacheRead.load();
}

void SaveShaderCache(bool)
{
    // Nothing is kept between runs yet: there is no file to write or delete.
}
