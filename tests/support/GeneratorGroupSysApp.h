#pragma once
// CGeneratorGroupSysApp: a recording host that makes the curve and UV-patch children of multi-property entries as
// the application does (curves with a flat parent curve, UV patches over the whole map), and answers the Alt key,
// pasting and snapshot restoring as a test sets them.
#include "RecordingSysApp.h"

class CGeneratorGroupSysApp : public CRecordingSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override;
        bool IsAltDown() override { return m_bAltDown; }
        bool IsPastingObjects() override { return m_bPasting; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }

        bool m_bAltDown = false;
        bool m_bPasting = false;
        bool m_bRestoring = false;
};
