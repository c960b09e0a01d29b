#include "alembic/AlembicFoundation.h"

const char* Alembic::Util::PODName(PlainOldDataType ePod)
{
    static const char* const NAMES[kNumPlainOldDataTypes] = {
        "bool_t",   "uint8_t", "int8_t",    "uint16_t",  "int16_t",   "uint32_t", "int32_t",
        "uint64_t", "int64_t", "float16_t", "float32_t", "float64_t", "string",   "wstring"};
    return ePod < kNumPlainOldDataTypes ? NAMES[ePod] : "UNKNOWN";
}

void Alembic::AbcCoreAbstract::MetaData::set(const std::string& strKey, const std::string& strValue)
{
    if (strKey.empty() || strKey.find_first_of(";=") != std::string::npos ||
        strValue.find_first_of(";=") != std::string::npos)
        throw Util::Exception("metadata \"" + strKey + "\" = \"" + strValue +
                              "\" cannot be stored: keys and values may not hold \";\" or \"=\"");
    m_mapValues[strKey] = strValue;
}

std::string Alembic::AbcCoreAbstract::MetaData::get(const std::string& strKey) const
{
    auto it = m_mapValues.find(strKey);
    return it == m_mapValues.end() ? std::string() : it->second;
}

std::string Alembic::AbcCoreAbstract::MetaData::serialize() const
{
    std::string str;
    for (const auto& [strKey, strValue] : m_mapValues)
    {
        if (!str.empty())
            str += ';';
        str += strKey;
        str += '=';
        str += strValue;
    }
    return str;
}

Alembic::AbcCoreAbstract::TimeSampling::TimeSampling(chrono_t dTimePerCycle, chrono_t dStartTime)
    : m_dTimePerCycle(dTimePerCycle), m_aStoredTimes{dStartTime}
{
}

bool Alembic::AbcCoreAbstract::TimeSampling::operator==(const TimeSampling& other) const
{
    return m_dTimePerCycle == other.m_dTimePerCycle && m_aStoredTimes == other.m_aStoredTimes;
}
