#pragma once
// CAppPreferencesDialog: the application's preferences, run modally. It works on the values by settings key (the
// main window fills the map from its preference table and takes it back on OK), so it knows nothing of the main
// window. Each known key gets one control, grouped by what it affects; keys it has no control for (the stored
// usage-data switch) pass through unchanged. The controls show the values given and the answer is read only
// after OK.
#include "widgets/ClickAwayDialog.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

class CAppPreferencesDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        static constexpr const char* c_szShaderCacheNotice =
            "The shader cache will be cleared the next time you close and restart the Grovanith Modeler";
        static constexpr const char* c_szDisplayScaleNotice =
            "The new display scale takes effect the next time the Grovanith Modeler starts.";

        // Shows an information text to the user; the owner routes it through its message boxes.
        using InformationHook = std::function<void(const QString& strText)>;

        // mapValues: settings key to value (floats as doubles, ints, bools); fStartupDisplayScale: the scale Qt
        // was started with, which a newly chosen one is compared to.
        CAppPreferencesDialog(QWidget* pParent, const QMap<QString, QVariant>& mapValues, float fStartupDisplayScale,
                              InformationHook hookInformation);

        // The values of the controls by key, with every key given to the constructor.
        QMap<QString, QVariant> GetValues() const;
        // The clear-shader-cache button was pressed.
        bool GetClearShaderCache() const { return m_bClearShaderCache; }
        // The control of a key; null for keys without one.
        QWidget* GetControl(const QString& strKey) const { return m_mapControls.value(strKey, nullptr); }

    public slots:
        // Tells the user when the display scale waits for the next start, then closes with OK.
        void accept() override;

    private slots:
        void SlotClearShaderCache();

    private:
        void BuildControls();
        QVariant ControlValue(const QString& strKey) const;

        QMap<QString, QVariant> m_mapValues;
        QMap<QString, QWidget*> m_mapControls;
        float m_fStartupDisplayScale;
        InformationHook m_hookInformation;
        bool m_bClearShaderCache = false;
};
