#include "widgets/CodeEdit.h"

#include "widgets/LuaHighlighter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

CLineNumberArea::CLineNumberArea(CCodeEdit* pEditor) : QWidget(pEditor), m_pEditor(pEditor)
{
}

QSize CLineNumberArea::sizeHint() const
{
    return QSize(m_pEditor->LineNumberAreaWidth(), 0);
}

void CLineNumberArea::paintEvent(QPaintEvent* pEvent)
{
    m_pEditor->PaintLineNumberArea(pEvent);
}

CCodeEdit::CCodeEdit(QWidget* pParent)
    : QPlainTextEdit(pParent), m_pLineNumberArea(new CLineNumberArea(this)),
      m_pHighlighter(new CLuaHighlighter(document()))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    connect(this, SIGNAL(blockCountChanged(int)), this, SLOT(UpdateLineNumberAreaWidth()));
    connect(this, SIGNAL(updateRequest(QRect, int)), this, SLOT(UpdateLineNumberArea(QRect, int)));
    UpdateLineNumberAreaWidth();
}

int CCodeEdit::LineNumberAreaWidth() const
{
    int nDigits = 1;
    for (int nMax = std::max(1, blockCount()); nMax >= 10; nMax /= 10)
        ++nDigits;
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * nDigits;
}

void CCodeEdit::UpdateLineNumberAreaWidth()
{
    setViewportMargins(LineNumberAreaWidth(), 0, 0, 0);
    const QRect rect = contentsRect();
    m_pLineNumberArea->setGeometry(QRect(rect.left(), rect.top(), LineNumberAreaWidth(), rect.height()));
}

void CCodeEdit::UpdateLineNumberArea(const QRect& rect, int nDy)
{
    if (nDy != 0)
        m_pLineNumberArea->scroll(0, nDy);
    else
        m_pLineNumberArea->update(0, rect.y(), m_pLineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        UpdateLineNumberAreaWidth();
}

void CCodeEdit::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    const QRect rect = contentsRect();
    m_pLineNumberArea->setGeometry(QRect(rect.left(), rect.top(), LineNumberAreaWidth(), rect.height()));
}

void CCodeEdit::PaintLineNumberArea(QPaintEvent* pEvent)
{
    QPainter painter(m_pLineNumberArea);
    painter.fillRect(pEvent->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int nTop = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int nBottom = nTop + qRound(blockBoundingRect(block).height());
    while (block.isValid() && nTop <= pEvent->rect().bottom())
    {
        if (block.isVisible() && nBottom >= pEvent->rect().top())
            painter.drawText(0, nTop, m_pLineNumberArea->width() - 3, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        nTop = nBottom;
        nBottom = nTop + qRound(blockBoundingRect(block).height());
    }
}

void CCodeEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // Control on every platform: Qt maps the Command key to it on macOS.
    const bool bReturn = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (bReturn && (pEvent->modifiers() & Qt::ControlModifier) != 0)
    {
        pEvent->accept();
        emit Apply();
        return;
    }
    QPlainTextEdit::keyPressEvent(pEvent);
}
