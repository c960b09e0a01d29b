#pragma once
// CTexturePackingDialog: the modal "Texture Packing Setup" dialog in which the user names a new texture packer and
// lists up to 16 output textures, each a CTexturePackingTexture with a suffix, a type, an sRGB switch and, per
// channel, a material source and a component. It starts with one texture and keeps what was entered between uses;
// it writes no file itself.
#include "mesh_tools/TexturePackingSources.h"
#include "widgets/ClickAwayDialog.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

class CTexturePackingTexture : public QWidget
{
        Q_OBJECT

    public:
        // A texture with the set-up's defaults and the next suffix of the dialog's numbering.
        explicit CTexturePackingTexture(QWidget* pParent);
        ~CTexturePackingTexture() override;

        // The choices of the entry as the writer takes them.
        STexturePackingTextureSetup GetSetup() const;

        QGroupBox* m_pGroup = nullptr;
        QToolButton* m_pDelete = nullptr;
        QLineEdit* m_pSuffix = nullptr;
        QComboBox* m_pType = nullptr;
        QCheckBox* m_pSrgb = nullptr;
        QComboBox* m_pFromR = nullptr;
        QComboBox* m_pChannelR = nullptr;
        QComboBox* m_pFromG = nullptr;
        QComboBox* m_pChannelG = nullptr;
        QComboBox* m_pFromB = nullptr;
        QComboBox* m_pChannelB = nullptr;
        QComboBox* m_pFromA = nullptr;
        QComboBox* m_pChannelA = nullptr;

    public slots:
        // Leaves the list once control is back in the event loop.
        void Delete();
        // A channel list counts only for a source with three components; a change of the red source decides
        // whether the texture holds colour (sRGB) data. The index is not used: the sources are read.
        void FixChannel(int nIndex);
};

class CTexturePackingDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CTexturePackingDialog(QWidget* pParent);
        ~CTexturePackingDialog() override;

        // The texture entries in list order: the items of m_pTextures' layout but its closing spacer.
        std::vector<CTexturePackingTexture*> GetTextures() const;
        std::vector<STexturePackingTextureSetup> GetTextureSetups() const;

        // At most this many textures are packed from one set-up.
        static constexpr int c_nMaxTextures = 16;

        QLineEdit* m_pName = nullptr;
        QScrollArea* m_pScrollArea = nullptr;
        QWidget* m_pTextures = nullptr;
        QPushButton* m_pAdd = nullptr;

    public slots:
        // Appends an entry before the closing spacer; with the list full it warns and adds nothing (null).
        CTexturePackingTexture* AddTexture();

    protected:
        // Return and Enter neither accept nor close: a name is typed and confirmed with OK only.
        void keyPressEvent(QKeyEvent* pEvent) override;
};
