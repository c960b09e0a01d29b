#pragma once
// The plug-in registry. The layer loads no plug-ins (its schemas are built in) and no plug-in files are shipped:
// registering answers an empty list and records nothing.
#include <string>
#include <vector>

class PlugPlugin;
using PlugPluginPtrVector = std::vector<PlugPlugin*>;

class PlugRegistry
{
    public:
        static PlugRegistry& GetInstance();
        PlugPluginPtrVector RegisterPlugins(const std::string& strPathToPlugInfo);

    private:
        PlugRegistry() = default;
};
