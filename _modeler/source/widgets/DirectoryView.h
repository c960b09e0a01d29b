#pragma once
// CDirectoryView: the thumbnail browser. A widget that lays out and paints the items of one folder inside its
// owner's scroll area, as icons with their names below (the browser and icon views) or as rows with size and
// date (the detailed view). A scanner thread finds the items and a loader thread makes their thumbnails and
// reads the tree information of model files; the view takes both threads' results on its own timer, about
// every 200 ms, so nothing is ever posted to a view that is gone. The view owns both threads and waits for them
// before a new folder is scanned and before it goes.
#include "widgets/DirectoryListing.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>

class CDriveScanner;
class CIconLoader;
class QMenu;
class QTimer;

class CDirectoryView : public QWidget
{
        Q_OBJECT

    public:
        explicit CDirectoryView(QWidget* pParent = nullptr);
        ~CDirectoryView() override;

        // State the owner sets directly; RecomputeTimer (or the next SetDirectory) applies it.
        int m_nViewMode = 1; // 0 browser (every matching file below the folder), 1 icons, 2 detailed
        int m_nSort = 1;     // index into "Name Desc", "Name Asc", "Size Desc", "Size Asc", "Modified Desc", "Modified Asc"
        int m_nIconSize = 32; // pixels
        bool m_bMultiSelection = false;
        QString m_strSearch;
        bool m_abSearchFields[eSearchFieldCount] = {true, true, true, false, false, false, false, false, false, false};

        // Stops the previous folder's scan and thumbnails (waiting for both), drops every item and scans the
        // folder: in the browser view every file in it and below it, else its subfolders and files. The name
        // filter is a file-dialog filter; empty lists every file.
        void SetDirectory(const QString& strFolder, const QString& strNameFilter);
        QString GetCurrentDirectory() const { return m_strDirectory; }
        // Rows of the last layout.
        int GetRowCount() const { return m_nRowCount; }
        // The selected items' paths in item order.
        QStringList GetSelectedFiles() const;

        // What the view holds, for its owner and tests: item paths in item order (all, or the ones the search
        // keeps), an item's rectangle in the last layout (empty when hidden), and whether a scan or thumbnails
        // are still under way.
        QStringList GetItemPaths(bool bVisibleOnly) const;
        QRect GetItemRect(const QString& strPath) const;
        bool IsLoading() const;
        // The thumbnail of an item; null while it has none (the generic icon is drawn).
        QImage GetItemImage(const QString& strPath) const;
        // The item menu: "Open" emits SetPath with the item's path, "Go to directory" with its folder. The caller
        // owns the menu.
        QMenu* CreateItemMenu(const QString& strPath, QWidget* pParent);

    public slots:
        // Filters the items by the search and lays them out.
        void RecomputeTimer();

    signals:
        void SelectionChanged();
        void SetPath(QString strPath);

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void contextMenuEvent(QContextMenuEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;

    private slots:
        void SlotTakeResults();

    private:
        struct SItem
        {
                SDirectoryEntry m_entry;
                QImage m_image; // null: the generic icon
                bool m_bModelFile = false;
                bool m_bInfoRead = false;
                std::map<std::string, std::string> m_mapInfo;
                bool m_bSelected = false;
                bool m_bVisible = true;
                QRect m_rect;
        };

        void StopWorkers();
        int ItemAt(const QPoint& point) const;
        void SortItems();
        void Relayout();
        int LayoutWidth() const;
        const QImage& GenericIcon(const SItem& item) const;

        std::unique_ptr<CDriveScanner> m_pScanner;
        std::unique_ptr<CIconLoader> m_pLoader;
        QTimer* m_pResultTimer;
        QString m_strDirectory;
        QString m_strNameFilter;
        std::vector<SItem> m_vecItems;
        QHash<QString, size_t> m_mapItemIndex; // path -> index into m_vecItems, rebuilt after each sort
        int m_nRowCount = 0;
        int m_nLaidOutWidth = -1;
        mutable QImage m_aGenericIcons[3]; // folder, model file, other file; made on first use at the icon size
        mutable int m_nGenericIconSize = 0;
};
