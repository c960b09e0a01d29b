/*
 * Lets the user edit the rule script of the active tree model, compile and run it, and change the
 * properties it offers as rows in a toolbox. Edits only mark the text as dirty; Compile does the
 * work when the editor loses focus, asks to apply, or one of the two switches is clicked. It
 * cleans the text, compiles it, rebuilds the rows, shows the messages and then runs the script.
 * The model is looked up afresh through the active tree window each time, so most methods do
 * nothing when there is none. Rows are found again by their path in m_mapRows, which must be
 * emptied whenever the toolbox is.
 */
#include "tool_dialogs/ScriptPane.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiColor.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiProperty.h"
#include "property_pane/StiSimpleRows.h"
#include "property_pane/StiSpline.h"
#include "scripts/RuleScript.h"
#include "tree_window/TreeWindow.h"
#include "widgets/CodeEdit.h"
#include "widgets/SvgIconEngine.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
// Null without an application object, without an active display system, or when the active one is
// not a tree window. Callers take null as nothing to do.
CTreeWindow* ActiveTreeWindow()
{
    return g_pSysApp != nullptr ? dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
}

QPushButton* RibbonButton(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pButton = new QPushButton(QString::fromUtf8(szText), pParent);
    pButton->setObjectName(QString::fromUtf8(szName));
    return pButton;
}

// The row class a rule's property asks for.
CScrollableToolboxItem* AcquireRuleRow(CScrollableToolbox& toolbox, OxaProperty* pProperty)
{
    // A path level that has no property of its own gets a plain row, which serves as the parent of
    // the rows below it.
    if (pProperty == nullptr)
        return toolbox.AcquireItem<CStiProperty>();
    // The multi and spline tests come before the switch, so such a property gets its special row
    // whatever type it reports.
    if (pProperty->IsMultiProperty())
        return toolbox.AcquireItem<CStiMultiGroup>();
    if (pProperty->IsSplineProperty())
        return toolbox.AcquireItem<CStiSpline>();
    switch (pProperty->GetType())
    {
    case OxaProperty::eTypeBoolean:
        // An action is a boolean that is triggered rather than kept, so it gets a button instead
        // of a checkbox.
        if (pProperty->GetOwner() != nullptr && pProperty->GetOwner()->IsActionProperty(pProperty))
            return toolbox.AcquireItem<CStiButton>();
        return toolbox.AcquireItem<CStiCheckbox>();
    case OxaProperty::eTypeInteger:
    case OxaProperty::eTypeReal:
        return toolbox.AcquireItem<CStiNumber>();
    case OxaProperty::eTypeString:
    case OxaProperty::eTypeFilename:
    case OxaProperty::eTypeFolder:
        return toolbox.AcquireItem<CStiString>();
    case OxaProperty::eTypeColor:
        return toolbox.AcquireItem<CStiColor>();
    case OxaProperty::eTypeUvPatch:
        return toolbox.AcquireItem<CStiUvPatchButton>();
    default:
        return toolbox.AcquireItem<CStiProperty>();
    }
}
} // namespace

CScriptPane::CScriptPane(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("CScriptPane");
    resize(586, 424);
    setMinimumSize(275, 300);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName("verticalLayout");

    Ribbon = new QWidget(this);
    Ribbon->setObjectName("Ribbon");
    auto* pRibbonLayout = new QHBoxLayout(Ribbon);
    pRibbonLayout->setObjectName("horizontalLayout");
    m_pEnabled = RibbonButton("m_pEnabled", "Enabled", Ribbon);
    m_pEnabled->setCheckable(true);
    // The two switches share a parent and are both exclusive, so checking one unchecks the other
    // and Compile needs to ask only m_pEnabled.
    m_pEnabled->setAutoExclusive(true);
    m_pEnabled->setChecked(true);
    m_pDisabled = RibbonButton("m_pDisabled", "Disabled", Ribbon);
    m_pDisabled->setCheckable(true);
    m_pDisabled->setAutoExclusive(true);
    m_pReset = RibbonButton("m_pReset", "Reset to defaults", Ribbon);
    m_pReset->setIcon(MakeSvgIcon("clock-counter-clockwise"));
    m_pHelp = RibbonButton("m_pHelp", "Help", Ribbon);
    m_pHelp->setIcon(MakeSvgIcon("lifebuoy"));
    pRibbonLayout->addWidget(m_pEnabled);
    pRibbonLayout->addWidget(m_pDisabled);
    pRibbonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRibbonLayout->addWidget(m_pReset);
    pRibbonLayout->addWidget(m_pHelp);

    m_pErrors = new QLabel(this);
    m_pErrors->setObjectName("m_pErrors");
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName("m_pSplitter");
    m_pSplitter->setHandleWidth(5);
    m_pSplitter->setChildrenCollapsible(false);
    m_pScript = new CCodeEdit(m_pSplitter);
    m_pScript->setObjectName("m_pScript");
    m_pScript->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pToolbox = new CScrollableToolbox(m_pSplitter);
    m_pToolbox->setObjectName("m_pToolbox");
    m_pSplitter->addWidget(m_pScript);
    m_pSplitter->addWidget(m_pToolbox);
    pLayout->addWidget(Ribbon);
    pLayout->addWidget(m_pErrors);
    pLayout->addWidget(m_pSplitter, 1);

    // The application's style sheet gives the two switches their segmented look by these names.
    m_pEnabled->setObjectName("LeftRibbon");
    m_pDisabled->setObjectName("RightRibbon");
    // A tab is as wide as two average characters of the editor's font.
    m_pScript->setTabStopDistance(2.0 * QFontMetricsF(m_pScript->font()).averageCharWidth());

    m_pToolbox->SetGroupStacking(false);
    m_pToolbox->SetShowMenuButtons(false);
    m_pToolbox->SetAllowTwoColumns(false);
    m_pToolbox->SetHoverActions(true);
    m_pToolbox->viewport()->update();

    // Disabled until a tree window gives its model.
    setEnabled(false);
    RebuildRuleControls();
    UpdateErrorText();
    m_pSplitter->setSizes({300, 200});
    // Lets eventFilter see the editor lose focus, which compiles the script without a button
    // press.
    m_pScript->installEventFilter(this);
    connect(m_pHelp, SIGNAL(clicked()), this, SLOT(Help()));
    connect(m_pScript, SIGNAL(Apply()), this, SLOT(Compile()));
    connect(m_pDisabled, SIGNAL(clicked()), this, SLOT(Compile()));
    connect(m_pEnabled, SIGNAL(clicked()), this, SLOT(Enabled()));
    connect(m_pScript, SIGNAL(textChanged()), this, SLOT(ScriptChanged()));
    connect(m_pReset, SIGNAL(clicked()), this, SLOT(ResetRules()));
    // Starts dirty, so the first Compile does not stop at its test for unchanged text.
    m_bDirty = true;
    setObjectName("Rules");
}

CScriptPane::~CScriptPane() = default;

bool CScriptPane::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pScript && pEvent->type() == QEvent::FocusOut)
        Compile();
    // The event is passed on after compiling, so the editor still handles its own loss of focus.
    return QWidget::eventFilter(pObject, pEvent);
}

bool CScriptPane::IsLeftButtonHeld()
{
    return g_pSysApp != nullptr && g_pSysApp->MouseAction(0);
}

void CScriptPane::Configure()
{
}

// Replaces characters from code 256 up with spaces, except inside quoted literals. An accented e
// (233) stays, while a typographic quote (8217) outside a literal becomes a space. It works on
// UTF-16 units, so a character stored as two units becomes two spaces and the length never
// changes.
QString CScriptPane::CleanScriptText(const QString& strText)
{
    QString strClean = strText;
    for (QChar& c : strClean)
        if (c.unicode() >= 256)
            c = QChar(' ');
    // Quoted literals keep their characters: a typographic quote or dash inside a string is the artist's text.
    static const QRegularExpression c_reLiteral(QStringLiteral(R"((["'])(?:[^\1\\]|\\.)*?\1)"));
    QRegularExpressionMatchIterator it = c_reLiteral.globalMatch(strText);
    while (it.hasNext())
    {
        const QRegularExpressionMatch match = it.next();
        // The literals are matched in the original text and copied back over the cleaned one. The
        // positions fit because the cleaning above replaces unit for unit.
        strClean.replace(match.capturedStart(), match.capturedLength(), match.captured());
    }
    return strClean;
}

// Safe to call often: with no tree window it does nothing, and with unchanged text it only stores
// the state of the switch. A full pass compiles the script, rebuilds the rows and messages, and
// runs it.
void CScriptPane::Compile()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetTreeModel();
    CRuleScript& script = model.m_cRuleScript;
    const QString strText = m_pScript->toPlainText();
    const QString strClean = CleanScriptText(strText);
    // The editor is rewritten only when cleaning changed something, so it shows exactly the text
    // that is compiled.
    if (strClean != strText)
    {
        m_pScript->setPlainText(strClean);
        m_bDirty = true;
    }
    // Stored before the dirty test, so a click on Disabled reaches the script even when the text
    // has not changed.
    script.m_bEnabled = m_pEnabled->isChecked();
    if (!m_bDirty)
        return;
    script.Compile(strClean.toUtf8().toStdString());
    RebuildRuleControls();
    UpdateErrorText();
    // A redraw that was put off is taken up here: the flag is cleared and turned into a pending
    // recompute.
    if (model.m_bDeferredRedraw)
    {
        model.m_bDeferredRedraw = false;
        model.m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
    }
    if (!model.m_vecProjectors.empty())
        model.m_bFullRecompute = true;
    script.Run();
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RequestRedrawAll();
    // Cleared at the end, because setPlainText above raises textChanged and with it the dirty
    // flag.
    m_bDirty = false;
}

void CScriptPane::Help()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->OpenManualPage("rules.html");
}

void CScriptPane::ScriptChanged()
{
    m_bDirty = true;
}

void CScriptPane::Enabled()
{
    // Switching on must run the script again although its text is the same, so the dirty flag is
    // forced.
    m_bDirty = true;
    Compile();
}

// Throws away all rows and builds them again from the script's properties. It leaves the old rows
// in place while the script is running or the left button is down.
void CScriptPane::RebuildRuleControls()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr || pWindow->GetTreeModel().m_cRuleScript.m_bRunning)
        return;
    // A row must not be released while it is being dragged or clicked.
    if (IsLeftButtonHeld())
        return;
    // The map holds plain pointers to the toolbox's rows, so it is emptied together with the
    // toolbox; otherwise FindOrCreateRow would hand out rows that were already released.
    m_mapRows.clear();
    m_pToolbox->Clear();
    CRuleScript& script = pWindow->GetTreeModel().m_cRuleScript;
    std::vector<OxaProperty*> vecRules;
    for (int i = 0; i < script.GetPropertyCount(); ++i)
        vecRules.push_back(script.GetProperty(i));
    for (OxaProperty* pRule : vecRules)
    {
        if (pRule == nullptr || !static_cast<OxaPropertyContainer&>(script).IsPropertyVisible(pRule))
            continue;
        auto* pRow = dynamic_cast<CStiProperty*>(FindOrCreateRow(pRule->GetDisplayName(), QString(), pRule));
        // The row edits the properties in this list. Two rules with the same display name find the
        // same row, and both end up in it.
        if (pRow != nullptr)
            pRow->m_vecProperties.push_back(pRule);
    }
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

// Colons in the path make levels. "Trunk:Bend:Amount" first asks for "Trunk:Bend", which asks for
// "Trunk"; these two become plain rows and only "Amount" gets the row class of its property. A
// path already in the map returns its existing row, so rules with a common beginning share their
// parents, and the first call for a path settles its row class.
CScrollableToolboxItem* CScriptPane::FindOrCreateRow(const std::string& strPath, const QString& strValue,
                                                     OxaProperty* pProperty)
{
    if (const auto it = m_mapRows.find(strPath); it != m_mapRows.end())
        return it->second;
    CScrollableToolboxItem* pParent = nullptr;
    std::string strLabel = strPath;
    if (const size_t nColon = strPath.rfind(':'); nColon != std::string::npos)
    {
        pParent = FindOrCreateRow(strPath.substr(0, nColon), strValue, nullptr);
        strLabel = strPath.substr(nColon + 1);
    }
    CScrollableToolboxItem* pRow = AcquireRuleRow(*m_pToolbox, pProperty);
    pRow->m_strLabel = QString::fromStdString(strLabel);
    pRow->m_strSecondText = strValue;
    m_mapRows[strPath] = pRow;
    // A child is kept in its parent's list and takes the parent's toolbox; only rows without a
    // parent are added to the toolbox itself.
    if (pParent != nullptr)
    {
        pRow->m_pParent = pParent;
        pRow->SetToolbox(pParent->m_pToolbox);
        pParent->m_lstSubItems.append(pRow);
    }
    else
        m_pToolbox->AddItem(pRow);
    return pRow;
}

void CScriptPane::UpdateErrorText()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    std::set<std::string> setMessages;
    bool bScriptEnabled = false;
    if (pWindow != nullptr)
    {
        setMessages = pWindow->GetTreeModel().m_cRuleScript.m_setMessages;
        bScriptEnabled = pWindow->GetTreeModel().m_cRuleScript.m_bEnabled;
    }
    // The hint appears only when the pane and the script are enabled, the script has no messages
    // and the toolbox is empty.
    if (setMessages.empty() && isEnabled() && m_pToolbox->GetItems().isEmpty() && bScriptEnabled)
        setMessages.insert("No rules configured");
    QStringList listTexts;
    for (const std::string& strMessage : setMessages)
        listTexts.push_back(QString::fromStdString(strMessage));
    m_pErrors->setVisible(!listTexts.isEmpty());
    m_pErrors->setText(listTexts.join("\n"));
}

void CScriptPane::ResetRules()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetTreeModel();
    CRuleScript& script = model.m_cRuleScript;
    // Deletes from the end until the count reaches 0, so no index shifts under the loop.
    while (script.GetPropertyCount() > 0)
        script.DeleteProperty(script.GetProperty(script.GetPropertyCount() - 1));
    // The rows still point to the deleted properties. They are cleared here directly, because
    // RebuildRuleControls may return early and leave them.
    m_pToolbox->Clear();
    m_mapRows.clear();
    // The text has not changed, so without this Compile would return before running the script on
    // the emptied property set.
    m_bDirty = true;
    RebuildRuleControls();
    Compile();
    model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
}

void CScriptPane::SetTreeModel(CTreeModel* pModel)
{
    if (pModel != nullptr)
    {
        setEnabled(true);
        // Replacing the text moves the view to the top, so the scroll position is kept and put
        // back. The replacement also marks the text as dirty through textChanged.
        const int nScroll = m_pScript->verticalScrollBar()->value();
        m_pScript->setPlainText(QString::fromUtf8(pModel->m_cRuleScript.m_strScript.c_str()));
        m_pScript->verticalScrollBar()->setValue(nScroll);
        // setChecked does not emit clicked, so taking over the model's state does not compile
        // anything.
        m_pEnabled->setChecked(pModel->m_cRuleScript.m_bEnabled);
        m_pDisabled->setChecked(!pModel->m_cRuleScript.m_bEnabled);
    }
    else
    {
        setEnabled(false);
        m_pScript->clear();
    }
    RebuildRuleControls();
    UpdateErrorText();
}

// Refreshes the layout, the drawing and the messages of the existing rows without creating or
// releasing any. It holds back under the same conditions as RebuildRuleControls.
void CScriptPane::UpdateRuleControls()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr || pWindow->GetTreeModel().m_cRuleScript.m_bRunning || IsLeftButtonHeld())
        return;
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
    UpdateErrorText();
}
