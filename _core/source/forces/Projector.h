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
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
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

        CTreeModel* m_pModel;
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
        void RebuildChecks(std::map<SGuid, OxaProperty*, SGuidByteLess>& mapChecks, const char* szPrefix,
                           bool bBaseList);
};
