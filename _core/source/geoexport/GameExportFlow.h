#pragma once

// The steps the game-format exporters (gv, gv9, gvsdk) share around their writers: the cancel latch, the
// billboard level, trimming the levels to the "GroupingLod" choice, the tree's export-space bounds, the
// model's tree information, wind and light flag (a geometry may come without a model), the bones and the
// legacy wind block of gv.

#include "geoexport/GameEngineBatchPacking.h"
#include "geoexport/GameEngineRecords.h"
#include "oxacommon/OxaBox.h"

#include <map>
#include <string>
#include <vector>

class CTreeGeometry;
class CTreeModel;
struct STreeGeometryBatch;
struct SWindConfig;

// Asks the application whether the export was cancelled and remembers a yes: once cancelled, an export
// writes nothing, whichever step noticed it.
class CGameExportCancel
{
    public:
        bool Poll();
        bool IsCancelled() const { return m_bCancelled; }
        void Reset() { m_bCancelled = false; }
        // A poll for the batch packing.
        GameExportCancelPoll AsPoll()
        {
            return [this] { return Poll(); };
        }

    private:
        bool m_bCancelled = false;
};

// The export file's name without folder and extension.
std::string GetGameExportBaseName(const std::string& strFilename);

// One game export around its steps: a missing geometry fails with an error naming the file and writes nothing;
// the exporter's writer is reset before the steps and again after them, so nothing of one export reaches the next.
bool FailMissingGameGeometry(const std::string& strFilename);
template <class FReset, class FSteps>
bool RunGameExport(const CTreeGeometry* pGeometry, const std::string& strFilename, FReset fnReset, FSteps fnSteps)
{
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    fnReset();
    const bool bResult = fnSteps();
    fnReset();
    return bResult;
}

// With "GroupingLod" 2 or 3 the geometry appends its billboard level (channels 0 to 11). False, with one
// error line naming the file, when it appended none: the file must not claim a billboard level it lacks.
// True otherwise (nothing to do for 0 and 1), and for 2 when the geometry's packer cannot draw (no OpenGL
// context): the levels are then written without the billboard.
bool AddGameBillboardLevel(CTreeGeometry& geometry, const std::string& strFilename);

// Trims the levels of detail to the choice: 0 keeps only the first level, 3 only the last (the billboard
// level), 1 and 2 keep every level. Dropped levels are destroyed.
void TrimGameLevels(CTreeGeometry& geometry, int32_t nGroupingLod);
// The levels a gv9 or gvsdk file holds: the billboard level appended (AddGameBillboardLevel), the levels trimmed
// to "GroupingLod" and the batches recounted. False when no billboard level could be made or the export was
// cancelled by then.
bool PrepareGameLevels(CTreeGeometry& geometry, const std::string& strFilename, CGameExportCancel& cCancel);

// The box of the batches with vertices (their own boxes, model space), depth first from the batch; before
// each child the walk stops when fnCancel answers true.
OxaBox AccumulateBounds(const STreeGeometryBatch& batch, const GameExportCancelPoll& fnCancel);
// The box of the eight transformed corners; an invalid box stays as it is.
OxaBox TransformGameBox(const OxaBox& box, const float (&afMatrix)[3][3]);

// The texture-packing name without its leading underscores.
std::string StripLeadingUnderscores(const std::string& strText);

// What the exporters read of the model; neutral answers without one.
const std::map<std::string, std::string>& GetGameTreeInfo(const CTreeModel* pModel);
const SWindConfig& GetGameWindConfig(const CTreeModel* pModel);
bool GetGameFlipBacksideNormals(CTreeModel* pModel);

// The geometry's bones in ascending ID, points and radius as the geometry holds them.
std::vector<GrovanithDataBuffer::SharedRecords::SBone> ListGameBones(const CTreeGeometry& geometry);

// The legacy preset as gv numbers it: best 4, better 3, fast 2, fastest 1, palm 5, anything else 0.
uint32_t GetLegacyWindPresetCode(int32_t nWindType);
// Fills the gv legacy wind block from the model's legacy wind, field by field in the block's order: lengths
// times the export scale, the frond-style anchor through the export matrix, the first 28 option flags.
void FillLegacyWind(GrovanithDataBuffer::GameEngine8::SLegacyWind& sBlock, const SWindConfig& sWind,
                    float fExportScale, const float (&afMatrix)[3][3]);
