#include "oxacommon/OxaQuietFileLoad.h"

namespace
{
thread_local bool t_bQuietFileLoad = false;
} // namespace

OxaQuietFileLoadScope::OxaQuietFileLoadScope() : m_bWasQuiet(t_bQuietFileLoad)
{
    t_bQuietFileLoad = true;
}

OxaQuietFileLoadScope::~OxaQuietFileLoadScope()
{
    t_bQuietFileLoad = m_bWasQuiet;
}

bool OxaQuietFileLoadScope::IsQuiet()
{
    return t_bQuietFileLoad;
}
