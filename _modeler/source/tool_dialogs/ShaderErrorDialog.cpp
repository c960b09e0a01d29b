/*
 * Shows a failed shader's message above its source and asks whether to build again. The
 * constructor does all the work on the content: it fills both boxes, asks FindLineNumber for the
 * reported line and selects it. showEvent then scrolls to that selection, and Run turns the
 * dialog's result into the caller's 1 or 2.
 */
#include "tool_dialogs/ShaderErrorDialog.h"

#include "widgets/CodeEdit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

CShaderErrorDialog::CShaderErrorDialog(const QString& strMessage, const QString& strSource, QWidget* pParent)
    : CClickAwayDialog(pParent)
{
    setObjectName("CShaderErrorDialog");
    setWindowTitle("Shader Error");
    setWindowModality(Qt::ApplicationModal);
    resize(878, 438);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pErrorBox = new QGroupBox("Error", this);
    auto* pErrorLayout = new QVBoxLayout(pErrorBox);
    pErrorLayout->setSpacing(6);
    pErrorLayout->setContentsMargins(6, 0, 6, 6);
    m_pError = new QLabel(strMessage, pErrorBox);
    m_pError->setObjectName("m_pError");
    m_pError->setWordWrap(true);
    m_pError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pErrorLayout->addWidget(m_pError);
    pLayout->addWidget(pErrorBox);

    m_pDetailsBox = new QGroupBox("Shader Source", this);
    m_pDetailsBox->setObjectName("m_pDetailsBox");
    auto* pDetailsLayout = new QVBoxLayout(m_pDetailsBox);
    pDetailsLayout->setSpacing(4);
    pDetailsLayout->setContentsMargins(4, 0, 4, 4);
    m_pDetails = new CCodeEdit(m_pDetailsBox);
    m_pDetails->setObjectName("m_pDetails");
    m_pDetails->setReadOnly(true);
    m_pDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pDetailsLayout->addWidget(m_pDetails);
    pLayout->addWidget(m_pDetailsBox, 1);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Retry | QDialogButtonBox::Abort, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");
    pLayout->addWidget(buttonBox);
    // Qt gives Retry the accept role and Abort the reject role, so these two signals cover both
    // buttons.
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));

    // m_pDetails exists even when its box is hidden, so showEvent can use it without a check.
    if (strSource.isEmpty())
    {
        m_pDetailsBox->hide();
        return;
    }
    m_pDetails->setPlainText(strSource);
    const int nLine = FindLineNumber(strMessage);
    if (nLine < 0)
        return;
    // A message may name a line beyond the text shown (another source string, a driver's own count).
    const int nBlock = std::clamp(nLine, 1, m_pDetails->document()->blockCount()) - 1;
    QTextCursor cursor(m_pDetails->document()->findBlockByNumber(nBlock));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_pDetails->setTextCursor(cursor);
    m_pDetails->setFocus();
}

// Centring depends on the height of the viewport, so it waits until the dialog is shown instead of
// happening in the constructor.
void CShaderErrorDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    m_pDetails->centerCursor();
    m_pDetails->horizontalScrollBar()->setValue(0);
}

int CShaderErrorDialog::Run()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

int CShaderErrorDialog::FindLineNumber(const QString& strMessage)
{
    const QStringList listPieces = strMessage.split(QRegularExpression("\\W+"), Qt::SkipEmptyParts);
    std::vector<int> vecNumbers;
    bool bLastIsNumber = false;
    for (const QString& strPiece : listPieces)
    {
        bool bNumber = false;
        const int nValue = strPiece.toInt(&bNumber, 10);
        bLastIsNumber = bNumber;
        if (bNumber)
            vecNumbers.push_back(nValue);
    }
    if (vecNumbers.size() >= 2)
        return vecNumbers[1];
    return vecNumbers.size() == 1 && bLastIsNumber ? vecNumbers[0] : -1;
}
