#pragma once
// What the stage holds, as the text writer reads it: per prim its name, type, metadata, properties in the order they
// were first authored and children in the order they were first defined; per property its type, variability, default
// value, time samples, connections or targets and metadata. The schema and object classes author these; nothing
// outside the layer uses them.
#include "usd/SdfPath.h"
#include "usd/SdfValueTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SUsdPropertySpec
{
        std::string strName;
        bool bRelationship = false;
        // Attributes.
        SdfValueTypeName typeName;
        SdfVariability variability = SdfVariabilityVarying;
        std::optional<UsdValue> optDefault;
        std::map<double, UsdValue> mapSamples; // the samples held in memory
        // The samples moved to the stage's sample file (see CUsdSampleSpill): its last record and their count.
        uint64_t uiSpilledLast = UINT64_MAX;
        uint64_t uiSpilledCount = 0;
        std::vector<SdfPath> vecConnections;
        // Relationships: the explicit target list, once authored.
        bool bTargetsAuthored = false;
        std::vector<SdfPath> vecTargets;
        // Metadata, written in name order.
        TfToken bindMaterialAs;
        int nElementSize = 0; // 0: not authored
        std::optional<bool> optHidden;
        TfToken interpolation;
};

struct SUsdPrimSpec
{
        std::string strName;
        SdfPath path;
        std::string strTypeName;
        std::optional<bool> optHidden;
        std::optional<bool> optInstanceable;
        std::vector<SUsdPropertySpec> vecProperties;
        std::vector<SUsdPrimSpec*> vecChildren;

        SUsdPropertySpec* FindProperty(const std::string& strProperty)
        {
            for (SUsdPropertySpec& sProperty : vecProperties)
                if (sProperty.strName == strProperty)
                    return &sProperty;
            return nullptr;
        }
};
