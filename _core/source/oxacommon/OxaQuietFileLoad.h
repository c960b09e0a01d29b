#pragma once
// Readers that look into many files at once on a worker thread (the file browser's model information) must not
// fill the console with the reasons a file could not be read: while an OxaQuietFileLoadScope lives on a thread,
// the file loaders of the XML layer print nothing on that thread and only answer false.
class OxaQuietFileLoadScope
{
    public:
        OxaQuietFileLoadScope();
        ~OxaQuietFileLoadScope();
        OxaQuietFileLoadScope(const OxaQuietFileLoadScope&) = delete;
        OxaQuietFileLoadScope& operator=(const OxaQuietFileLoadScope&) = delete;

        // Whether a scope is alive on the calling thread.
        static bool IsQuiet();

    private:
        bool m_bWasQuiet;
};
