#pragma once
// CTexturePackingDialog: the modal "Texture Packing Setup" dialog in which the user names a new texture packer and
// lists its output textures, each a CTexturePackingTexture with a suffix, a type, an sRGB switch and, per channel,
// a material source and a component. The dialog keeps what was entered between uses.
#include "mesh_tools/TexturePackingSources.h"
#include "widgets/ClickAwayDialog.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CTexturePackingTexture : public QWidget
{
        Q_OBJECT

    public:
        // A texture with the set-up's defaults and the next suffix of the dialog's numbering.
        explicit CTexturePackingTexture(QWidget* pParent);
        ~CTexturePackingTexture() override;

        // The choices of the entry as the writer takes them.
        STexturePackingTextureSetup GetSetup() const;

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

        QLineEdit* m_pName = nullptr;
        QWidget* m_pTextures = nullptr;
        QPushButton* m_pAddTexture = nullptr;

    public slots:
        // Appends an entry before the closing spacer.
        CTexturePackingTexture* AddTexture();
};
