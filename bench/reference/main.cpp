// The yardstick for ZIzidoza's start-up: the least a window of the same kind
// costs with the same toolkit. A frameless 449 x 345 window with a tray icon, a
// list, 37 labels with Japanese captions in the program's font, and a timer;
// nothing is read from disk and nothing else is made.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kWidth = 449;
constexpr int kHeight = 345;
constexpr int kLabels = 37;
constexpr int kColumns = 7;
constexpr int kCellPixels = 24;
constexpr int kTimerMilliseconds = 60000;

const QString kFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QStringList kCaptions = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                               QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                               QStringLiteral("土")};

QIcon trayIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.fillRect(2, 2, 12, 12, Qt::red);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(kFamily, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(kWidth, kHeight);

    QFont bold(kFamily, 9, QFont::Bold);
    for (int i = 0; i < kLabels; ++i) {
        auto* label = new QLabel(kCaptions[i % kCaptions.size()] + QString::number(i + 1) + QStringLiteral("日"),
                                 &window);
        label->setFont(bold);
        label->move(12 + (i % kColumns) * kCellPixels * 2, 40 + (i / kColumns) * kCellPixels);
    }
    auto* list = new QListWidget(&window);
    list->setGeometry(192, 32, 241, 88);

    QTimer timer;
    timer.start(kTimerMilliseconds);

    QSystemTrayIcon tray(trayIcon());
    tray.show();

    window.show();
    return app.exec();
}
