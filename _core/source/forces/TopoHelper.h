#pragma once
// CTopoHelper: a dot handle of the mesh converter in the 3D view. Each marks one of its owner's dots (kind 0
// top, 1 bottom, 2 custom blend point) and is moved and turned through its transform rows. The owner forgets
// it when it goes away (ReleaseHelper) and detaches it when the owner goes first, so neither calls the other
// once freed.
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaVector.h"

class CConversionToolsNode;

class CTopoHelper : public OxaDisplayObject
{
    public:
        CTopoHelper(CConversionToolsNode* pOwner, int nKind, const OxaVec3& vecColor);
        // Tells a still attached owner to forget this helper.
        ~CTopoHelper() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;

        // The owner is going away: the helper stops calling it.
        void DetachOwner() { m_pOwner = nullptr; }
        CConversionToolsNode* GetOwner() const { return m_pOwner; }
        int GetKind() const { return m_nKind; }
        const OxaVec3& GetColor() const { return m_vecColor; }
        // Draws no picture of its own yet (never the base's placeholder cube); records whether its owner shows it.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // Whether the helper was shown by its last draw.
        bool WasShownInLastDraw() const { return m_bShownInLastDraw; }
        void SetShownInLastDraw(bool bShown) { m_bShownInLastDraw = bShown; }

    private:
        CConversionToolsNode* m_pOwner; // borrowed
        int m_nKind;
        OxaVec3 m_vecColor;
        bool m_bShownInLastDraw = false;
};
