#include "XmlText.h"

#include <QByteArray>
#include <gtest/gtest.h>

std::unique_ptr<OxaMasterXMLInterface> ParseXmlText(const std::string& strText)
{
    // The compressed form is the one way into a document that needs no file.
    auto pXml = std::make_unique<OxaMasterXMLInterface>();
    const QByteArray aCompressed = qCompress(QByteArray::fromStdString(strText));
    EXPECT_TRUE(pXml->LoadFromCompressedBuffer(reinterpret_cast<const unsigned char*>(aCompressed.constData()),
                                               static_cast<size_t>(aCompressed.size())))
        << strText;
    return pXml;
}
