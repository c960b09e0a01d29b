#include "usd/PlugRegistry.h"

PlugRegistry& PlugRegistry::GetInstance()
{
    static PlugRegistry s_registry;
    return s_registry;
}

PlugPluginPtrVector PlugRegistry::RegisterPlugins(const std::string& /*strPathToPlugInfo*/)
{
    return {};
}
