#pragma once
// A test host whose active tree window reports a chosen wind type (the type seeds vertex defaults).
#include "RecordingSysApp.h"

class CWindTypeSysApp : public CRecordingSysApp
{
    public:
        int GetActiveWindType() override { return m_nWindType; }
        int m_nWindType = 9;
};

// Fixture with the host installed; tests set m_sysApp.m_nWindType as they need.
class CWindTypeTest : public ::testing::Test
{
    protected:
        CWindTypeSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};
