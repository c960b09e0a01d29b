#include "usd/SdfValueTypes.h"

#include <cstring>

bool SdfValueTypeName::IsArray() const
{
    const size_t nLength = m_szName ? std::strlen(m_szName) : 0;
    return nLength > 2 && std::strcmp(m_szName + nLength - 2, "[]") == 0;
}

bool SdfValueTypeName::operator==(const SdfValueTypeName& other) const
{
    if (m_szName == nullptr || other.m_szName == nullptr)
        return m_szName == other.m_szName;
    return std::strcmp(m_szName, other.m_szName) == 0;
}
