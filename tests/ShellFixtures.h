#pragma once
// Fixtures for the window handling, favourites and skin tests: settings files
// that switch a feature on, bitmaps of one colour, and what a window shows.

#include "Fakes.h"

#include "shell/Settings.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <functional>

// Writes a settings file into `dir` holding `settings`.
inline bool writeSettings(const ProgramDir& dir, const SettingsRecord& settings)
{
    records::FileStore files;
    return writeSettingsFile(files, dir.path(), settings).ok();
}

// A Windows bitmap of `size` filled with `colour`.
inline bool writeBitmap(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

// The colour `widget` shows at `at`, as drawn on screen.
inline QColor shownColour(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Runs `inside` on the modal dialog once it is open (within `exec()` of the
// code that `open` runs), then returns. `inside` gets the dialog and must close it.
inline void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        ran = true;
        inside(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    open();
    QVERIFY(ran);
}
