#pragma once
// The real seams: the system clock and the desktop's dialogs, browser and screen.

#include "widgets/Services.h"

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

class DesktopServices final : public Services {
public:
    void showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& filter) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const QString& filter, const QString& suggestedName,
                                            const QString& defaultSuffix) override;
    std::optional<QString> askPassword(QWidget* parent, const QString& title, const QString& prompt) override;
    bool openUrl(const QUrl& url) override;
    QRect screenArea() const override;
    bool hasSystemTray() const override;
    void endProcess() override;
};
