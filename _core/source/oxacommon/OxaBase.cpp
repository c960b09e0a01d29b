#include "oxacommon/OxaBase.h"

#include <cstring>

OxaBase::OxaBase() = default;

OxaBase::~OxaBase()
{
    delete[] m_szName;
}

std::string OxaBase::GetName() const
{
    return m_szName ? std::string(m_szName) : std::string("undefined");
}

bool OxaBase::HasName(std::string_view strName) const
{
    return strName == (m_szName ? std::string_view(m_szName) : std::string_view("undefined"));
}

bool OxaBase::SetName(const std::string& strName)
{
    delete[] m_szName;
    m_szName = nullptr;
    size_t nLength = strlen(strName.c_str()); // up to the first NUL
    if (nLength > 0)
    {
        m_szName = new char[nLength + 1];
        memcpy(m_szName, strName.c_str(), nLength + 1);
    }
    return true;
}
