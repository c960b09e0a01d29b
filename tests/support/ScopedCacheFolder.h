#pragma once
// A cache location of the test's own: XDG_CACHE_HOME points into a temporary folder while the scope lives, so
// that test processes running side by side (the shards of one binary) never share the files under Qt's cache
// location. Programs the process starts meanwhile inherit it.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

class CScopedCacheFolder
{
    public:
        CScopedCacheFolder()
            : m_bHadPrevious(qEnvironmentVariableIsSet("XDG_CACHE_HOME")), m_aPrevious(qgetenv("XDG_CACHE_HOME"))
        {
            qputenv("XDG_CACHE_HOME", m_dir.path().toLocal8Bit());
        }
        ~CScopedCacheFolder()
        {
            if (m_bHadPrevious)
                qputenv("XDG_CACHE_HOME", m_aPrevious);
            else
                qunsetenv("XDG_CACHE_HOME");
        }
        CScopedCacheFolder(const CScopedCacheFolder&) = delete;
        CScopedCacheFolder& operator=(const CScopedCacheFolder&) = delete;

        bool IsValid() const { return m_dir.isValid(); }

    private:
        QTemporaryDir m_dir;
        bool m_bHadPrevious;
        QByteArray m_aPrevious;
};
