#pragma once

#include "store/Screen.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <utility>

// What the window shows and allows, decided from the store's state: which of its four faces fills it, the
// texts of the sidebar footer, the workspace bar and the status strip, and the one alert.
class RootViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Every row of the sidebar in order, each as {"section": its group's header (empty for the last group),
    // "page": the page, "title": its title, "icon": its symbol}.
    Q_PROPERTY(QVariantList sidebar READ sidebar CONSTANT)

public:
    // What fills the window, in the order the choice is made.
    enum Face { SignIn, PublicDisplay, Recording, Workspace };
    Q_ENUM(Face)

    using QObject::QObject;

    // The sidebar's groups in order: a header and its pages. Talent and Record have no row: they open from
    // the workspace's own pages.
    static const QList<std::pair<QString, QList<Screen::Page>>> &sections();
    QVariantList sidebar() const;
    // The row of `sidebar` that opens `screen`; -1 for a page without one.
    Q_INVOKABLE int sidebarRow(int screen) const;

    // The size the window opens at where the screen has room for it.
    static QSize usualSize() { return {1440, 940}; }
    // The least the window's content may be: with a title bar and a desktop panel, the whole window stays on
    // a 1366×768 laptop screen and on a 1920×1080 one at 150 % (1280×720 logical pixels), whether anyone is
    // signed in or not. Pages taller than that scroll.
    static QSize contentMinimum() { return {1024, 600}; }
    // The least the window may be: the content's least size with the bars above the content (the menu bar,
    // the toolbar), whose heights are given in logical pixels.
    Q_INVOKABLE QSize windowMinimum(qreal barsAbove) const;
    // The size the window opens at: its usual size, or the room the desktop leaves (its work area, without
    // panels) less the window's frame where that is smaller, but never below the content's least size.
    // `frame` is what the desktop draws around the window; before the window is first shown the desktop has
    // not said, and a title bar is assumed.
    static QSize openingSize(QSize workArea, QMargins frame);
    // The room a desktop's title bar takes above a window, where the desktop has not said yet.
    static constexpr int assumedTitleBar = 40;
    // The size `window` opens at, on the screen it is on.
    Q_INVOKABLE QSize openingSize(const QWindow *window) const;

    Q_INVOKABLE Face face(bool hasWorkspace, bool publicDisplay, bool recordPage) const;
    // A locked display shows the lobby board for the mode "lobby" and the self check-in for anything else.
    Q_INVOKABLE bool showsLobby(const QString &mode) const;

    // The sidebar's footer, the status strip's icon and its line.
    Q_INVOKABLE QString footerTitle(bool rehearsal) const;
    Q_INVOKABLE QString footerDetail(bool rehearsal) const;
    Q_INVOKABLE QString statusSymbol(bool rehearsal) const;
    Q_INVOKABLE QString statusText(const QString &notice) const;

    // The production picker's entry for the store's production: the position of the production with that id
    // among the workspace's productions (as QML reads them), or -1.
    Q_INVOKABLE int productionIndex(const QVariantList &productions, const QString &productionId) const;
    // The storage button of the workspace bar.
    Q_INVOKABLE QString storageTitle(int pendingCount) const;
    // The profile button: the portrait's initials and name ("My profile" while there is no name to give).
    Q_INVOKABLE QString initials(const QString &firstName, const QString &lastName) const;
    Q_INVOKABLE QString profileName(bool hasWorkspace, const QString &firstName,
                                    const QString &lastName) const;

    // Controls the store would refuse now.
    Q_INVOKABLE bool signOutEnabled(bool isRecording, bool busy, bool syncing) const;
    Q_INVOKABLE bool productionPickerEnabled(bool isRecording, bool busy) const;

    // The alert's message: a locked public display never shows the error itself to the public.
    Q_INVOKABLE QString alertMessage(const QString &error, bool publicDisplay) const;
};
