#pragma once
// The seams between MainForm and what blocks, leaves the process or depends on
// the machine. main.cpp passes the desktop's; tests pass recording ones.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, read afresh at each use.
    virtual QDateTime now() const = 0;
};

enum class MessageIcon { None, Information };

class Services {
public:
    virtual ~Services() = default;

    // A modal message with one OK button; returns when it is dismissed. Line
    // breaks in `text` are "\r\n".
    virtual void showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) = 0;

    // The file-open dialog; std::nullopt when it was cancelled.
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& filter) = 0;

    // The file-save dialog, offering `suggestedName`; a name typed without an
    // extension gets `defaultSuffix`, and a file that is there is replaced only
    // once the user confirmed it. std::nullopt when it was cancelled.
    virtual std::optional<QString> chooseFileToSave(QWidget* parent, const QString& filter,
                                                    const QString& suggestedName, const QString& defaultSuffix) = 0;

    // A modal box asking for a password, its field showing no characters;
    // std::nullopt when it was cancelled. Nothing asked is kept by it.
    virtual std::optional<QString> askPassword(QWidget* parent, const QString& title, const QString& prompt)
    {
        (void)parent;
        (void)title;
        (void)prompt;
        return std::nullopt;
    }

    // Hands an address to the user's browser; false when nothing took it.
    virtual bool openUrl(const QUrl& url) = 0;

    // The primary screen's available area (less panels and docks), in pixels
    // of the desktop's coordinates, its offset included: where windows centre.
    virtual QRect screenArea() const = 0;

    // Whether the desktop shows tray icons, so that a window hidden into the
    // tray can be found again.
    virtual bool hasSystemTray() const = 0;

    // Ends the process at once: no window is asked to close, no event runs after.
    virtual void endProcess() = 0;
};
