#pragma once
// A stage of the layer: one root layer held in memory and written as USD's text form ("#usda 1.0") by Save, so a
// file named ".usd" is a valid USD file (readers tell the text form by its first line). CreateNew checks that the
// file's folder exists and can be written, and writes nothing; each Save writes the whole stage through a temporary
// file beside the target that replaces it only when every write and the close succeeded. The same stage always gives
// the same bytes. A stage written frame by frame moves each frame's time samples out of memory (SpillSamples) and
// Save streams its text, so that memory holds one frame's samples whatever the frame count.
#include "usd/TfToken.h"
#include "usd/UsdObject.h"
#include "usd/VtArray.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CUsdSampleSpill;
class UsdStage;
using UsdStageRefPtr = std::shared_ptr<UsdStage>;

// The stage's root layer: its metadata.
class SdfLayer
{
    public:
        VtDictionary GetCustomLayerData() const { return m_sMetadata.customLayerData; }
        void SetCustomLayerData(const VtDictionary& data) { m_sMetadata.customLayerData = data; }

        // Layer-internal: the layer metadata as the text writer lists it.
        struct SMetadata
        {
                VtDictionary customLayerData;
                std::string strDefaultPrim;
                std::optional<double> optEndTimeCode;
                std::optional<double> optMetersPerUnit;
                std::optional<double> optStartTimeCode;
                std::optional<double> optTimeCodesPerSecond;
                std::string strUpAxis;
        };
        const SMetadata& _GetMetadata() const { return m_sMetadata; }
        SMetadata& _EditMetadata() { return m_sMetadata; }

    private:
        SMetadata m_sMetadata;
};
using SdfLayerHandle = SdfLayer*;

class UsdStage : public std::enable_shared_from_this<UsdStage>
{
    public:
        // Null, with a warning, when the file's folder does not exist or cannot be written.
        static UsdStageRefPtr CreateNew(const std::string& strFilePath);
        ~UsdStage();

        // Writes the stage to its file; false, with a warning, when any write, the close or the rename failed (the
        // file that was there before stays, and no temporary file is left).
        bool Save() const;
        // The text Save writes.
        bool ExportToString(std::string* pText) const;

        // Moves every time sample held in memory, as its text, to the stage's sample file beside the target (made
        // at the first call); false, with a warning, when that file cannot be made or written (Save then fails).
        bool SpillSamples();
        // How many distinct time codes have samples held in memory.
        size_t GetHeldSampleTimeCount() const;
        // Layer-internal: the sample file, null until samples were spilled.
        const CUsdSampleSpill* _GetSampleSpill() const { return m_pSpill.get(); }

        // The prim at the path: its type becomes typeName when that is not empty, and missing ancestors are defined
        // without a type. An existing prim keeps its properties. The empty path, the root and a property path give
        // an invalid prim and a warning.
        UsdPrim DefinePrim(const SdfPath& path, const TfToken& typeName = TfToken());
        // The prim defined at the path, else an invalid prim.
        UsdPrim GetPrimAtPath(const SdfPath& path) const;

        // The "defaultPrim" of the layer: the name of a valid prim of this stage directly under the root.
        bool SetDefaultPrim(const UsdPrim& prim);
        void SetTimeCodesPerSecond(double dTimeCodesPerSecond);
        void SetStartTimeCode(double dTimeCode);
        void SetEndTimeCode(double dTimeCode);

        SdfLayerHandle GetRootLayer() const { return m_pRootLayer.get(); }
        const std::string& GetFilePath() const { return m_strFilePath; }

        // Layer-internal: the prims directly under the root, in the order they were first defined.
        const std::vector<SUsdPrimSpec*>& _GetRootPrims() const { return m_vecRootPrims; }

    private:
        explicit UsdStage(std::string strFilePath);
        bool SetTimeMetadatum(std::optional<double>& optValue, double dValue, const char* szName);

        std::string m_strFilePath;
        std::unique_ptr<SdfLayer> m_pRootLayer;
        std::vector<std::unique_ptr<SUsdPrimSpec>> m_vecPrims;
        std::unordered_map<std::string, SUsdPrimSpec*> m_mapPrimsByPath;
        std::vector<SUsdPrimSpec*> m_vecRootPrims;
        std::unique_ptr<CUsdSampleSpill> m_pSpill;
        bool m_bSpillFailed = false;
};

// The stage's "upAxis": "Y" or "Z"; any other token is refused with a warning.
bool UsdGeomSetStageUpAxis(const UsdStageRefPtr& pStage, const TfToken& upAxis);
// The stage's "metersPerUnit": a finite number above 0.
bool UsdGeomSetStageMetersPerUnit(const UsdStageRefPtr& pStage, double dMetersPerUnit);
