#include "app/DesktopServices.h"

#include "shell/ApplicationLook.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void DesktopServices::showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon, title,
                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> DesktopServices::chooseFileToOpen(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    fitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DesktopServices::chooseFileToSave(QWidget* parent, const QString& filter,
                                                         const QString& suggestedName, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), QDir::home().filePath(suggestedName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    fitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DesktopServices::askPassword(QWidget* parent, const QString& title, const QString& prompt)
{
    bool given = false;
    const QString password = QInputDialog::getText(parent, title, prompt, QLineEdit::Password, QString(), &given);
    if (!given || password.isEmpty())
        return std::nullopt;
    return password;
}

bool DesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QRect DesktopServices::screenArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool DesktopServices::hasSystemTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopServices::endProcess()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
