#pragma once
// CProjector: a scene object that casts a pattern of rays into the geometry of chosen target generators;
// every accepted hit becomes the place of one node of a Base generator it feeds. The tree model owns its
// projectors. This holds the settings a Base generator reads while it generates its nodes: whether the
// projector is enabled, which Base generators it feeds, which generators its rays hit or are blocked by.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaVector.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGenerator;
class CNode;
class CRayCast;
class CTreeModel;

// One ray of a projector: where it starts and goes, and its nearest accepted hit once cast.
struct SProjectorRay
{
        OxaVec3 m_vecOrigin;
        OxaVec3 m_vecDirection; // its length is the reach of the ray; made unit length by an accepted hit
        OxaVec3 m_vecHitPoint;
        OxaVec3 m_vecAttribute0; // normal, binormal and tangent of the mesh at the hit
        OxaVec3 m_vecAttribute1;
        OxaVec3 m_vecAttribute2;
        OxaVec3 m_vecHitDirection; // unit
        OxaVec3 m_vecHitNormal;    // unit geometric normal of the hit triangle
        CNode* m_pHitNode = nullptr;
        bool m_bHit = false;
        int32_t m_nGeneratorIndex = -1; // index into the projector's cast generators; -1 no hit
        float m_fHitDistance = FLT_MAX;
};

class CProjector : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // "Settings:Status" and the two "Style" settings of the generator lists.
        enum EStatus : int
        {
            eStatusEnabled = 0,
            eStatusDisabled = 1
        };
        enum EListStyle : int
        {
            eListStyleList = 0,
            eListStyleFilter = 1
        };

        // An empty projector of the model: CreateProjector gives it its properties.
        explicit CProjector(CTreeModel* pModel);
        ~CProjector() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Projector"; }

        // Any change regenerates the Base generators; a change of the shape, a list style or the status
        // rebuilds the property pane, whose rows depend on them.
        void PropertiesChanged() override;
        // The transform's reset buttons.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // The rows of the current shape and list styles; every row but the status greys out while disabled.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsRandomSeedProperty(OxaProperty* /*pProperty*/) override { return false; }
        bool IsModelObject() override { return true; }
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return false; }
        // The graphics are made on the first draw and shared by all projectors.
        void InitGraphics() override {}
        void ReleaseGraphics() override {}
        // The icon and, when selected, the emitter's outline and the rays of the latest cast; bSkip draws
        // nothing but keeps the bounds and the shared graphics up to date.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bSkip) override;

        // Rebuilds the per-generator checks of the target and base lists from the model's generators, keeping
        // the earlier values by generator GUID.
        void UpdateGeneratorProperties();
        // The check of a generator in the target or base list, or null.
        OxaProperty* GetTargetCheck(CGenerator& generator) const;
        OxaProperty* GetBaseCheck(CGenerator& generator) const;

        // "Settings:Status" is "Disabled (reset)": the projector feeds no Base generator.
        bool IsDisabled();
        // Whether the projector feeds the Base generator: by the base filter or by its check.
        bool FeedsBaseGenerator(CGenerator& generator);
        // Chooses the generators the rays of a cast for the Base generator may hit (the targets, first) or be
        // blocked by (after them), in model order; takes the Base generator's seed as the last cast seed. A
        // target whose nodes cannot be ready before the Base generator's is left out and reported (108).
        void PrepareCast(CGenerator& base);
        // Casts the rays at every skin of every instance of the cast generators (targets, then blockers); each
        // ray keeps its nearest accepted hit.
        void CastRays(std::vector<SProjectorRay>& vecRays);
        // The parallel body of a cast at the skins of one node: a hit nearer than the ray's best and than the
        // maximum distance is accepted when the ray meets the surface from the front steeply enough
        // (fAngleThreshold <= -normal . direction).
        static void FastCastAtEverything(int nRays, SProjectorRay* pRays, int nCasters, CRayCast* const* ppCasters,
                                         float fMaxDistance, float fAngleThreshold, CNode* pHitNode,
                                         int32_t nGeneratorIndex);

        // The ray patterns of the emitter shapes. Each resizes the list to the shape's ray count and writes the
        // origin and direction of every ray, in the projector's local frame or, with bWorldSpace, through its
        // transform; two numbers per ray come from RandomTable after uiCursor, and then the fuzziness scatters
        // the directions. Each answers whether the ray count was limited to c_nMaxRays. A sphere, cylinder or
        // capsule of zero measure leaves the list as it was.
        bool BuildDiskRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        bool BuildRectangleRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        bool BuildSphereRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        bool BuildCylinderRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        bool BuildCapsuleRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        bool BuildSpotRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        // The number of rays the cached shape builds (0 for a shape that builds nothing), and whether the
        // settings ask for more than c_nMaxRays.
        int GetRayCount(bool& bClamped);
        // The builder of the cached shape type; a shape outside the six builds nothing.
        bool BuildRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        // Tilts every direction of non-zero length by up to fuzziness x 90 degrees, keeping its length; the
        // cursor restarts at 444 and advances by two per scattered ray.
        static void ApplyFuzziness(OxaProperty* pFuzziness, std::vector<SProjectorRay>& vecRays, unsigned& uiCursor);
        // Only the rays that DrawRays shows of a local-frame build from uiStart, with the values that build gives
        // them: the preview draws at every frame, whatever the count.
        void BuildPreviewRays(std::vector<SProjectorRay>& vecRays, unsigned uiStart);
        // Every step-th ray of a list of m, so that at most about a hundred are drawn.
        static int GetPreviewStep(size_t nRays) { return nRays < 101 ? 1 : static_cast<int>(nRays / 100); }
        // The rays as lines from their origins, every GetPreviewStep-th of the list.
        static void DrawRays(const std::vector<SProjectorRay>& vecRays);
        // The most rays one projector casts: counts come from model files and reach past a billion.
        static constexpr int c_nMaxRays = 10000000;

        CTreeModel* m_pModel;
        int32_t m_nShapeType = 0; // "Shape:Type", refreshed by PropertiesChanged
        OxaProperty* m_pStatus = nullptr;
        OxaProperty* m_pIconScale = nullptr;
        OxaProperty* m_pShape = nullptr;
        OxaProperty* m_pCountAbsolute = nullptr;
        OxaProperty* m_pCountRelative = nullptr;
        OxaProperty* m_pDirection = nullptr;
        OxaProperty* m_pFuzziness = nullptr;
        OxaProperty* m_pRadius = nullptr;
        OxaProperty* m_pLength = nullptr;
        OxaProperty* m_pWidth = nullptr;
        OxaProperty* m_pHeight = nullptr;
        OxaProperty* m_pAngle = nullptr;
        OxaProperty* m_pTargetStyle = nullptr;
        OxaProperty* m_pTargetFilter = nullptr;
        OxaProperty* m_pBaseStyle = nullptr;
        OxaProperty* m_pBaseFilter = nullptr;
        OxaProperty* m_pDistance = nullptr;
        OxaProperty* m_pAngleThreshold = nullptr;
        OxaProperty* m_pBlockers = nullptr;
        // Per-generator checks keyed by generator GUID.
        std::map<SGuid, OxaProperty*, SGuidByteLess> m_mapBaseChecks;
        std::map<SGuid, OxaProperty*, SGuidByteLess> m_mapTargetChecks;
        // Filled by PrepareCast: the targets first, then the blockers.
        std::vector<CGenerator*> m_vecCastGenerators;
        int32_t m_nLastCastSeed = 0; // 0: no cast yet
        int32_t m_nTargetCount = 0;

    private:
        float ReadIconScale();
        void DrawOutline(const SViewportCamera& sView);
        static void DrawRayLines(const std::vector<SProjectorRay>& vecRays, int nStep);
        bool BuildShapeRays(int nShape, std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace);
        void RebuildChecks(std::map<SGuid, OxaProperty*, SGuidByteLess>& mapChecks, const char* szPrefix,
                           bool bBaseList);
};
