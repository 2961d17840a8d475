#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <functional>

// What the tests that start the program itself on a display server share: the environment it runs in and
// what its first screen should look like.
namespace RealProgram {

// Runs `tests` in this process, on an X server of its own (Xvfb) that the process draws on with Qt's X
// platform; the exit code of `tests`, or 1 when the server does not start. The desktop the run comes from is
// left out of this process and of the programs it starts: neither takes its theme (GTK's, or a KDE colour
// scheme read from the configuration folders), which the program and the test's own page harness could read
// differently.
int onX(int argc, char *argv[], const std::function<int()> &tests);

// This process's environment with a home and XDG folders of the program's own below `home` (made here;
// empty when they cannot be), on the Qt platform `platform`.
QProcessEnvironment environment(const QString &home, const QString &platform);

// The sign-in screen as the page harness draws it in a window of `size` (the program's usual size unless
// given), with nobody signed in; saved as screenshots/<name>.png.
QImage signInScreen(const QString &name, QSize size = {});

// Starts `program` in `environment` with nobody signed in, waits for its window to show the sign-in screen on
// the screen `screen` gives (the X screen of the test unless given), as large as `expected` and with ways in
// that hold still and look like those of `expected`, saves it as screenshots/<shot>.png, starts the program
// a second time (which must hand over to the first and end at once), and asks the program to end as the
// desktop does. What went wrong; empty when the window came and the program took the
// application's own quit path, ending with status 0 without a word on its error output.
QString showsSignIn(const QString &program, const QProcessEnvironment &environment, const QImage &expected,
                    const QString &shot, const std::function<QImage()> &screen = {});

} // namespace RealProgram
