#pragma once
// CGeoCapture: one dot of the "Mesh helper" capture tool, with which a hand-drawn spine is drawn onto existing
// geometry. The tree model owns its captures. So far what the factory sets up (the owning model, the dot's
// colour, its picked point and its own message collector with the placement hint), the pair of dots (each
// the other's buddy, by pointer and by identifier) and what the model file keeps of a dot.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>
#include <vector>

class CTreeModel;

class CGeoCapture : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // The message that tells how to place the dot quickly ("Hold 'T' and click on the mesh ...").
        static constexpr int32_t c_nMessagePlacementHint = 3;

        explicit CGeoCapture(CTreeModel* pModel);
        // A buddy left behind no longer points here.
        ~CGeoCapture() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "GeoCapture"; }
        // The tree window's view lists it with the model's other scene objects.
        bool IsSceneObject() override { return true; }
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }
        // The "Extra" content of the model file: type, both identifiers, the suggested radius and, for a start
        // dot, its point sequence.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        CTreeModel* m_pModel; // the owner
        int32_t m_eType = 0;  // 0 start dot (the owner of the sequence), 1 end dot; any other value a plain point
        CGeoCapture* m_pBuddy = nullptr;    // the other dot of the pair, not owned; null without one
        SGuid m_guidID;                     // this dot's identifier, kept in the file
        SGuid m_guidBuddyID;                // the buddy's identifier
        float m_fSuggestedRadius = -1.0f;   // the radius proposed for the new spine; -1 until a snap or pick
        std::vector<OxaVec3> m_vecSequence; // the points from start to end (start dot only)
        OxaVec4 m_vecColor = OxaVec4(0.188f, 0.835f, 0.784f, 1.0f);
        int32_t m_nSelectedPoint = -1; // none
        SMessageCollector m_sMessageCollector;
        // The action buttons (owned by the property container).
        OxaProperty* m_pSetSequence = nullptr;
        OxaProperty* m_pClearSequence = nullptr;
        OxaProperty* m_pSendSpine = nullptr;
        OxaProperty* m_pSelectBuddy = nullptr;
};

// Pairs the captures again after they were read (a file opened, an undo step applied): every capture whose
// buddy identifier names another capture's identifier becomes that capture's buddy, and both keep each other's
// identifier. Pointers to captures that are gone are dropped first.
void PairGeoCaptures(const std::vector<CGeoCapture*>& vecCaptures);
