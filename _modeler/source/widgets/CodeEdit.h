#pragma once
// CCodeEdit: the program's code editor: a plain-text editor with line numbers in a gutter on its left and Lua
// colouring, no line wrapping, Tab typed into the text instead of moving the focus. Control+Return (or the
// keypad Enter) emits Apply and types nothing, so owners compile or run the text on it. Also used read-only to
// show sources.
#include <QPlainTextEdit>

class CLuaHighlighter;

class CCodeEdit : public QPlainTextEdit
{
        Q_OBJECT

    public:
        explicit CCodeEdit(QWidget* pParent = nullptr);

        // Width of the line-number gutter: room for the digits of the last line number.
        int LineNumberAreaWidth() const;
        QWidget* GetLineNumberArea() const { return m_pLineNumberArea; }
        CLuaHighlighter* GetHighlighter() const { return m_pHighlighter; }
        // Paints the gutter; called by the gutter widget.
        void PaintLineNumberArea(QPaintEvent* pEvent);

    signals:
        void Apply();

    protected:
        void keyPressEvent(QKeyEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;

    private slots:
        void UpdateLineNumberAreaWidth();
        void UpdateLineNumberArea(const QRect& rect, int nDy);

    private:
        QWidget* m_pLineNumberArea;
        CLuaHighlighter* m_pHighlighter;
};

// The gutter beside a code editor; it asks the editor to paint it.
class CLineNumberArea : public QWidget
{
    public:
        explicit CLineNumberArea(CCodeEdit* pEditor);
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* pEvent) override;

    private:
        CCodeEdit* m_pEditor;
};
