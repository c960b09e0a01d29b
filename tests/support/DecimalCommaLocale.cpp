/*
 * Tries the installed German and French locales first, then one generated by localedef, and puts
 * the old locales back on destruction. If neither way gives a decimal comma, IsActive stays false,
 * so tests have to ask it.
 */
#include "DecimalCommaLocale.h"

#include <QProcess>
#include <clocale>

CDecimalCommaLocale::CDecimalCommaLocale() : m_strOldC(setlocale(LC_ALL, nullptr))
{
    if (TrySet())
        return;
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", m_folder.FilePath("de_DE.UTF-8")});
    // localedef warns about details of the source yet still writes the locale.
    if (localedef.waitForFinished(60000) && qputenv("LOCPATH", m_folder.Path().toLocal8Bit()))
    {
        m_bLocPath = true;
        TrySet();
    }
}

CDecimalCommaLocale::~CDecimalCommaLocale()
{
    setlocale(LC_ALL, m_strOldC.c_str());
    std::locale::global(m_oldCpp);
    if (m_bLocPath)
        qunsetenv("LOCPATH");
}

bool CDecimalCommaLocale::TrySet()
{
    // A locale that can be set is not enough: its decimal point must really be a comma before it
    // counts.
    for (const char* szName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (setlocale(LC_ALL, szName) != nullptr && *localeconv()->decimal_point == ',')
        {
            std::locale::global(std::locale(szName));
            m_bActive = true;
            return true;
        }
    return false;
}
