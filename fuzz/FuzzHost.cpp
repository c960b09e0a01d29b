#include "fuzz/FuzzHost.h"

#include "document/TreeDocument.h"
#include "fuzz/FuzzChecks.h"

#include <QUuid>

CFuzzHost& CFuzzHost::Install()
{
    static CFuzzHost s_host;
    g_pSysApp = &s_host;
    return s_host;
}

QUuid CFuzzHost::CreateUuid()
{
    // Never all zero; the counter's bytes in the last field.
    const unsigned int n = m_nNextUuid++;
    return QUuid(0x6f757a7a, 0x4655, 0x5a5a, uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n), 1, 2, 3, 4);
}

CTreeModel* CFuzzHost::GetActiveTreeModel(bool)
{
    return m_pDocument ? &m_pDocument->GetModel() : nullptr;
}

std::string CFuzzHost::GetVertexPackingDir()
{
    return grovanith_fuzz::ScratchFolder() + "/";
}

std::string CFuzzHost::GetTexturePackingDir()
{
    return grovanith_fuzz::ScratchFolder();
}

std::string CFuzzHost::GetMeshPackingDir()
{
    return grovanith_fuzz::ScratchFolder();
}
