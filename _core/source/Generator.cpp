#include "Generator.h"

#include "GenerationAlgorithm.h"

CGenerator::~CGenerator()
{
    for (CGenerationAlgorithm*& pMode : m_apModes)
    {
        delete pMode;
        pMode = nullptr;
    }
}

SGuid CGenerator::GetClassGuid() const
{
    return SGuid();
}

std::string CGenerator::GetClassName() const
{
    return std::string();
}

CGenerationAlgorithm* CGenerator::GetCurrentMode() const
{
    return m_nCurrentMode >= 0 && m_nCurrentMode < c_nModeCount ? m_apModes[m_nCurrentMode] : nullptr;
}

void CGenerator::SetMode(int nMode, CGenerationAlgorithm* pMode)
{
    if (nMode < 0 || nMode >= c_nModeCount)
    {
        delete pMode;
        return;
    }
    delete m_apModes[nMode];
    m_apModes[nMode] = pMode;
}
