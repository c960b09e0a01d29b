/*
 * Builds the sketch dialog in code, wires its controls to slots and carries the reference image's
 * placement from one use to the next. The state lives in the canvas, not here: the wheel slots and
 * LoadImage change the canvas's background fields and then ask it to repaint. The constructor
 * restores those fields from QSettings and the destructor writes them back. OK reaches the canvas
 * through the MakeGenerators slot, which only forwards.
 */
#include "sketch/SketchPad.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "sketch/Sketch.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace
{
// The parent owns the label, so the caller never deletes it. The object name is what style sheets
// and findChild look up, not what the user sees.
QLabel* FormLabel(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromUtf8(szText), pParent);
    pLabel->setObjectName(QString::fromUtf8(szName));
    return pLabel;
}

// Passing the parent to the constructor also installs the form as that widget's layout, so each
// group box may go through here only once.
QFormLayout* RightAlignedForm(const char* szName, QWidget* pParent)
{
    auto* pForm = new QFormLayout(pParent);
    pForm->setObjectName(QString::fromUtf8(szName));
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return pForm;
}

CThumbWheel* Wheel(const char* szName, QWidget* pParent)
{
    auto* pWheel = new CThumbWheel(pParent);
    pWheel->setObjectName(QString::fromUtf8(szName));
    return pWheel;
}
} // namespace

CSketchPad::CSketchPad(QWidget* pParent) : QDialog(pParent)
{
    setObjectName("CSketchPad");
    setWindowTitle("Dialog");
    resize(801, 910);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName("verticalLayout");
    m_pwSketch = new CSketch(this);
    m_pwSketch->setObjectName("m_pwSketch");
    // The stretch of 1 gives the canvas the spare height when the dialog grows; the row of group
    // boxes below is added without stretch.
    pLayout->addWidget(m_pwSketch, 1);

    auto* pRow = new QHBoxLayout();
    pRow->setObjectName("horizontalLayout");
    groupBox_2 = new QGroupBox("Background image", this);
    groupBox_2->setObjectName("groupBox_2");
    QFormLayout* pImageForm = RightAlignedForm("formLayout", groupBox_2);
    m_pwChooseImage = new QPushButton("Choose...", groupBox_2);
    m_pwChooseImage->setObjectName("m_pwChooseImage");
    pImageForm->addRow(FormLabel("label", "Image", groupBox_2), m_pwChooseImage);
    m_pwXWheel = Wheel("m_pwXWheel", groupBox_2);
    pImageForm->addRow(FormLabel("label_2", "X position", groupBox_2), m_pwXWheel);
    m_pwYWheel = Wheel("m_pwYWheel", groupBox_2);
    pImageForm->addRow(FormLabel("label_3", "Y position", groupBox_2), m_pwYWheel);
    m_pwScaleWheel = Wheel("m_pwScaleWheel", groupBox_2);
    pImageForm->addRow(FormLabel("label_4", "Scale", groupBox_2), m_pwScaleWheel);
    pRow->addWidget(groupBox_2, 1);
    pRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    groupBox = new QGroupBox("Attributes", this);
    groupBox->setObjectName("groupBox");
    QFormLayout* pAttributes = RightAlignedForm("formLayout_2", groupBox);
    doubleSpinBox = new QDoubleSpinBox(groupBox);
    doubleSpinBox->setObjectName("doubleSpinBox");
    pAttributes->addRow(FormLabel("label_5", "Height", groupBox), doubleSpinBox);
    comboBox_2 = new QComboBox(groupBox);
    comboBox_2->setObjectName("comboBox_2");
    comboBox_2->addItems({"VFX (polygonal)", "VFX (subdivision surface)", "Real-time"});
    pAttributes->addRow(FormLabel("label_7", "Target", groupBox), comboBox_2);
    comboBox = new QComboBox(groupBox);
    comboBox->setObjectName("comboBox");
    comboBox->addItems({"Broadleaf", "Needles"});
    pAttributes->addRow(FormLabel("label_6", "Leaf style", groupBox), comboBox);
    pRow->addWidget(groupBox, 2);
    pLayout->addLayout(pRow);

    m_pwButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_pwButtonBox->setObjectName("m_pwButtonBox");
    pLayout->addWidget(m_pwButtonBox);

    // accept first: OK closes the dialog and builds the tree before exec returns.
    connect(m_pwButtonBox, SIGNAL(accepted()), this, SLOT(accept()));
    // These string-based connections are matched by name at run time. Renaming a slot or changing
    // its arguments still compiles, but the connection then fails with just a console warning.
    connect(m_pwButtonBox, SIGNAL(rejected()), this, SLOT(reject()));
    // Slots on one signal run in the order they were connected, so the dialog is already hidden
    // when this one starts. The event loop inside exec can return only after the whole emission
    // has finished.
    connect(m_pwButtonBox, SIGNAL(accepted()), this, SLOT(MakeGenerators()));
    connect(m_pwChooseImage, SIGNAL(clicked(bool)), this, SLOT(ChooseImage()));
    connect(m_pwXWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(XMoved(int)));
    connect(m_pwYWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(YMoved(int)));
    connect(m_pwScaleWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(ScaleMoved(int)));

    // The restore must come after the canvas is created and in this order: a successful LoadImage
    // resets the position to 0, 0 and the scale to 1, so loading last would wipe the stored
    // placement.
    QSettings settings;
    const QString strImage = settings.value("SketchImage").toString();
    if (!strImage.isEmpty())
        LoadImage(strImage.toStdString());
    // The contains tests leave the canvas's own value in place when a key was never stored;
    // reading a missing key would turn it into 0, which for the scale would mean an image of no
    // size.
    if (settings.contains("SketchX"))
        m_pwSketch->m_fBackgroundX = settings.value("SketchX").toFloat();
    if (settings.contains("SketchY"))
        m_pwSketch->m_fBackgroundY = settings.value("SketchY").toFloat();
    if (settings.contains("SketchScale"))
        m_pwSketch->m_fBackgroundScale = settings.value("SketchScale").toFloat();
}

// The canvas is a child widget, deleted by the base class destructor after this body has run, so
// its fields can still be read here.
CSketchPad::~CSketchPad()
{
    QSettings settings;
    settings.setValue("SketchImage", QString::fromStdString(m_pwSketch->m_strBackgroundPath));
    settings.setValue("SketchX", m_pwSketch->m_fBackgroundX);
    settings.setValue("SketchY", m_pwSketch->m_fBackgroundY);
    settings.setValue("SketchScale", m_pwSketch->m_fBackgroundScale);
}

// The path is replaced only once the load has succeeded, so after a failure the destructor still
// stores the path the canvas had before.
void CSketchPad::LoadImage(const std::string& strPath)
{
    if (m_pwSketch->LoadBackground(strPath))
    {
        m_pwSketch->m_strBackgroundPath = strPath;
        const int nWidth = m_pwSketch->GetBackgroundImageWidth();
        // An image of width 0 keeps the quad it had.
        if (nWidth != 0)
        {
            m_pwSketch->m_fBackgroundWidth = 40.0f;
            // The width is fixed at 40 units and the height follows the image's proportions: an
            // image of 1000 by 500 pixels becomes 40 by 20 units.
            m_pwSketch->m_fBackgroundHeight =
                40.0f * static_cast<float>(m_pwSketch->GetBackgroundImageHeight()) / static_cast<float>(nWidth);
            m_pwSketch->m_fBackgroundX = 0.0f;
            m_pwSketch->m_fBackgroundY = 0.0f;
            m_pwSketch->m_fBackgroundScale = 1.0f;
        }
    }
    else if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error> Failed to load '%s'.\n", strPath.c_str());
    m_pwSketch->update();
}

void CSketchPad::MakeGenerators()
{
    m_pwSketch->MakeGenerators();
}

// Needs the application object to be the main window, whose file dialog it uses; with any other
// object, or none, the cast gives null and the button does nothing. The dialog can return several
// files but just the first is loaded, and an empty list keeps the current image.
void CSketchPad::ChooseImage()
{
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pMainWindow == nullptr)
        return;
    const QStringList listFiles = pMainWindow->GetOpenFileNames(
        this, "Open Image",
        "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw Surface "
        "(*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg *.jpeg);;PNG "
        "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;",
        QString());
    if (!listFiles.isEmpty())
        LoadImage(listFiles.first().toStdString());
}

// The wheel's amount is added to the position, so it acts as a step and not as an absolute value:
// an amount of 3 moves the image 3 sketch units to the right.
void CSketchPad::XMoved(int nAmount)
{
    m_pwSketch->m_fBackgroundX += static_cast<float>(nAmount);
    m_pwSketch->update();
}

void CSketchPad::YMoved(int nAmount)
{
    m_pwSketch->m_fBackgroundY += static_cast<float>(nAmount);
    m_pwSketch->update();
}

// One wheel step is a hundredth of the scale, so an amount of 25 takes a scale of 1 to 1.25. The
// step is added, not multiplied, and so weighs more on a small image.
void CSketchPad::ScaleMoved(int nAmount)
{
    m_pwSketch->m_fBackgroundScale += static_cast<float>(nAmount) / 100.0f;
    m_pwSketch->update();
}
