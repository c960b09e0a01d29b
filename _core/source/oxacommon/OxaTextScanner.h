#pragma once
// OxaTextScanner: reads text data files line by line and splits the current line into words. Words are
// separated by tabs and line ends, by blanks and single commas when those switches are on (two commas in a
// row give an empty word), and may be double-quoted to hold separators. Carriage returns read as blanks,
// so CR LF files read like LF files. Words longer than 1024 characters are cut with a warning.

class OxaTextScannerDef;

class OxaTextScanner
{
    public:
        // Every switch starts on.
        OxaTextScanner();
        virtual ~OxaTextScanner();
        OxaTextScanner(const OxaTextScanner&) = delete;
        OxaTextScanner& operator=(const OxaTextScanner&) = delete;

        // Opens a file for reading (closing one still open) and starts counting lines from 0.
        bool Open(const char* szPath);
        void Close();

        // The next line, ending with its line feed when it has one; null at the end of the file or without a
        // file. Valid until the next ReadLine.
        const char* ReadLine();
        // The next word of the current line, valid until the next call; an empty text when only separators
        // were left, null when the line is used up or there is no current line.
        const char* ReadWord();
        // Whether the last line read holds nothing but blanks, tabs and line ends.
        bool IsBlankLine() const;
        // Number of the current line, counted from 1.
        int GetLineNumber() const;

        void SetCommaSeparation(bool bOn);
        void SetBlankSeparation(bool bOn);
        void SetQuotedWords(bool bOn);

    private:
        OxaTextScannerDef* m_pDef;
};
