/*
 * Finds out once whether the platform theme can supply a file dialog, and keeps the answer for the
 * whole run.
 */
#include "DesktopDialogs.h"

#include <QCoreApplication>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

#include <memory>

bool DesktopDialogs::native() {
    // The same question Qt Quick's FileDialog asks before it shows the desktop's dialog.
    static const bool desktopHasOne = [] {
        if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
            return false;
        QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
        if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog))
            return false;
        // A theme may claim support and still return no helper, so one is made as a trial and
        // destroyed at once.
        const std::unique_ptr<QPlatformDialogHelper> helper(
            theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
        return helper != nullptr;
    }();
    return desktopHasOne;
}
