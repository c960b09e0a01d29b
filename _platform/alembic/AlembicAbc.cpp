#include "alembic/AlembicAbc.h"

#include "alembic/AlembicWriter.h"

namespace Alembic
{
namespace Abc
{
const std::string& OCompoundProperty::getName() const
{
    static const std::string EMPTY;
    return m_pNode ? m_pNode->strName : EMPTY;
}

size_t OCompoundProperty::getNumProperties() const
{
    return m_pNode ? m_pNode->aChildren.size() : 0;
}

OObject::OObject(const OObject& parent, const std::string& strName, const MetaData& metaData)
{
    Create(parent, strName, metaData);
}

void OObject::Create(const OObject& parent, const std::string& strName, const MetaData& metaData)
{
    if (!parent.valid())
        throw Util::Exception("the object \"" + strName + "\" cannot be made under an empty object");
    m_pNode = parent.m_pArchive->AddObject(*parent.m_pNode, strName, metaData);
    m_pArchive = parent.m_pArchive;
}

const ObjectHeader& OObject::getHeader() const
{
    static const ObjectHeader EMPTY;
    return m_pNode ? m_pNode->header : EMPTY;
}

size_t OObject::getNumChildren() const
{
    return m_pNode ? m_pNode->aChildren.size() : 0;
}

OCompoundProperty OObject::getProperties() const
{
    return m_pNode ? OCompoundProperty(m_pArchive, &m_pNode->properties) : OCompoundProperty();
}

OArchive::OArchive(AbcCoreOgawa::WriteArchive, const std::string& strPath, const MetaData& metaData,
                   ErrorHandler::Policy ePolicy)
    : m_pArchive(std::make_shared<Detail::CArchiveWriter>(strPath, metaData, ePolicy))
{
}

bool OArchive::valid() const
{
    return m_pArchive && m_pArchive->IsValid();
}

std::string OArchive::getName() const
{
    return m_pArchive ? m_pArchive->GetPath() : std::string();
}

OObject OArchive::getTop() const
{
    return valid() ? OObject(m_pArchive, &m_pArchive->Top()) : OObject();
}

uint32_t OArchive::addTimeSampling(const TimeSampling& sampling)
{
    if (!m_pArchive)
        throw Util::Exception("an empty archive takes no time sampling");
    return m_pArchive->AddTimeSampling(sampling);
}

uint32_t OArchive::getNumTimeSamplings() const
{
    return m_pArchive ? m_pArchive->GetNumTimeSamplings() : 0;
}

size_t OArchive::getBufferedSampleCount() const
{
    return m_pArchive ? m_pArchive->GetBufferedSampleCount() : 0;
}

void OArchive::finish()
{
    if (!m_pArchive)
        throw Util::Exception("an empty archive cannot be finished");
    m_pArchive->Finish();
}

void OArchive::drop()
{
    if (m_pArchive)
        m_pArchive->Drop();
}
} // namespace Abc
} // namespace Alembic
