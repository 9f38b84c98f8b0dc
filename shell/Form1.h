#pragma once
// The favourite-site dialog "サイトの追加": shows one of the ten slots at a
// time, registers (Command1) or deletes (Command2) it, and writes the whole
// list to the favourites file whenever it closes. A right-button release on its
// background closes it. It is made anew each time it is shown, and is modal.

#include "records/Status.h"
#include "shell/Favourites.h"

#include <QDialog>
#include <QPixmap>

class HotArea;
class QLabel;
class QLineEdit;

class Form1 final : public QDialog {
    Q_OBJECT
public:
    // Edits `siteList` in place; it must outlive the dialog. The favourites file
    // of `programDir` is written on closing. `bitmap` is the background (the
    // dialog bitmap of the skin in force), `screen` the screen size the dialog is
    // centred on, in pixels.
    Form1(SiteList& siteList, const QString& programDir, const QPixmap& bitmap, QSize screen,
          QWidget* parent = nullptr);

    // The slot shown, 0 to 9.
    qint16 sN = 0;

    // Shows the name and address of slot `Index`.
    void nChenge(qint16 Index);

    // How writing the favourites file went when the dialog closed; success
    // while it has not closed.
    const records::Status& writeStatus() const { return m_writeStatus; }

    void done(int result) override;

    QLabel* sNomber = nullptr;
    QLineEdit* SiteName = nullptr;
    QLineEdit* Urt = nullptr;
    HotArea* B1 = nullptr;
    HotArea* B2 = nullptr;
    HotArea* Command1 = nullptr;
    HotArea* Command2 = nullptr;

signals:
    // The caption the main window's menu item Site(slot) is to take.
    void siteCaptionChanged(int slot, const QString& caption);
    // A registration was refused; `message` tells the user why.
    void registrationRefused(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void B1Released();
    void B2Released();
    void Command1Released();
    void Command2Released();
    void showSlot(qint16 slot);

    SiteList& m_siteList;
    QString m_programDir;
    QPixmap m_bitmap;
    records::Status m_writeStatus = records::Status::success();
};
