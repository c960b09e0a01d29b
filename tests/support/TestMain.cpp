// Shared main of every test binary: one Qt application object for the whole run, so tests can use
// Qt's GUI classes (images, offscreen surfaces, widgets). Core binaries run on the "offscreen"
// platform and need no display; GL binaries use the Xvfb display they are started under.
#include "oxacommon/ProcessDefaults.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // GL contexts share their objects, as the program's do: the texture cache is process-wide, so a texture a
    // widget of an earlier test loaded must still name that texture in the contexts of the widgets after it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Pool threads stay parked instead of ending after their idle time, so none is half way through its end
    // when the leak check below stops every thread.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const int nResult = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Qt's threads are detached: once the application object is gone, its X event reader may still be ending
    // when the check at exit stops every thread. Checking here, while every thread is parked, finds the same
    // leaks; the check at exit is then skipped.
    __lsan_do_leak_check();
#endif
    return nResult;
}
