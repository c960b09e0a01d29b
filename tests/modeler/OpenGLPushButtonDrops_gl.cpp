// The map button's drops are judged when they land, not only when they enter: an owner that stops taking files
// while a drag is over the button, or a drag whose data no longer names a local file, drops nothing.
#include <GL/glew.h>

#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

TEST(OpenGLPushButtonDrops, DropIsJudgedWhenItLands)
{
    COpenGLPushButton button;
    button.resize(80, 80);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, 30000));
    QSignalSpy dropped(&button, &COpenGLPushButton::FileDropped);
    QMimeData data;
    // Qt hands a drop to the widget that accepted the drag's entry, whichever widget it is sent to.
    auto Enter = [&](QWidget* pTarget) {
        data.setUrls({QUrl::fromLocalFile("/maps/leaf.png")});
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
        return event.isAccepted();
    };
    auto Drop = [&](QWidget* pTarget) {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
        return event.isAccepted();
    };

    struct SCase
    {
            const char* szName;
            bool bAcceptAtDrop;
            QList<QUrl> urlsAtDrop;
            bool bDropped;
    };
    const QList<QUrl> image = {QUrl::fromLocalFile("/maps/leaf.png")};
    for (QWidget* pTarget : {static_cast<QWidget*>(&button), static_cast<QWidget*>(button.m_pPreview)})
        for (const SCase& sCase : {SCase{"owner stopped taking files", false, image, false},
                                   SCase{"no local file left", true, {QUrl("https://example.org/leaf.png")}, false},
                                   SCase{"no URL left", true, {}, false}, SCase{"image file", true, image, true}})
        {
            dropped.clear();
            button.m_bAcceptFiles = true;
            ASSERT_TRUE(Enter(pTarget)) << sCase.szName;
            button.m_bAcceptFiles = sCase.bAcceptAtDrop;
            data.setUrls(sCase.urlsAtDrop);
            EXPECT_EQ(Drop(pTarget), sCase.bDropped) << sCase.szName;
            ASSERT_EQ(dropped.count(), sCase.bDropped ? 1 : 0) << sCase.szName;
            if (sCase.bDropped)
            {
                EXPECT_EQ(dropped.at(0).at(0).toString(), "/maps/leaf.png");
            }
        }
}
