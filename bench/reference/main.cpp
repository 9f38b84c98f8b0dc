// The yardstick for ZIzidoza's start-up: the least a window of the same kind
// costs with the same toolkit. A frameless 449 x 345 window with a tray icon, a
// list, 37 labels with Japanese captions in the program's font, and a timer;
// nothing is read from disk and nothing else is made.
//
// With --same-controls it also makes, with the toolkit alone, the controls
// ZIzidoza's window shows at start that the bare window has not: the regular
// face as the application's font beside the bold one, a 449 x 345 background
// bitmap in 32 bits painted under everything, thirty lines in the list, two
// multi-line text boxes with their vertical scroll bars, three line edits,
// seven captions sized to their text, and the settings, favourites and tray
// menus with their items. Still nothing is read from disk: the difference
// between the program and this window is the program's own work (its files,
// its skin, its day cells and its code), not the toolkit's.

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

constexpr int kWidth = 449;
constexpr int kHeight = 345;
constexpr int kLabels = 37;
constexpr int kColumns = 7;
constexpr int kCellPixels = 24;
constexpr int kTimerMilliseconds = 60000;
constexpr int kListLines = 30;
constexpr int kSites = 10;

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

// A skin-sized bitmap made in memory, held in 32 bits as a decoded skin is.
QPixmap background()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(214, 234, 208));
    return QPixmap::fromImage(std::move(image));
}

// Returns the tray's menu.
QMenu* addSameControls(QWidget& window, const QFont& bold)
{
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, QBrush(background()));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    const QStringList captions{QStringLiteral("2026年"), QStringLiteral("12月"), QStringLiteral("見出し"),
                               QStringLiteral("内容"),   QStringLiteral("時"),   QStringLiteral("分"),
                               QStringLiteral("右クリックで日付に印を付けます")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* label = new QLabel(captions[i], &window);
        label->setFont(bold);
        label->move(8, 190 + i * 20);
        label->resize(label->sizeHint());
    }

    auto* list = window.findChild<QListWidget*>();
    QStringList lines;
    for (int i = 0; i < kListLines; ++i)
        lines << QStringLiteral("%1時%2分　予定の見出し%3").arg(i % 24).arg(i * 7 % 60).arg(i + 1);
    list->addItems(lines);

    for (int i = 0; i < 2; ++i) {
        auto* box = new QPlainTextEdit(&window);
        box->setGeometry(192, 124 + i * 150, 241, 60);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    for (int i = 0; i < 3; ++i) {
        auto* line = new QLineEdit(&window);
        line->setGeometry(192 + i * 40, 200, i == 2 ? 120 : 20, 16);
        if (i < 2)
            line->setMaxLength(2);
    }

    auto* settings = new QMenu(QStringLiteral("設定"), &window);
    for (const char* caption : {"予定の時間に知らせる", "起動時に知らせる", "前日までの予定を消す", "祝日を表示する"})
        settings->addAction(QString::fromUtf8(caption))->setCheckable(true);
    QMenu* skins = settings->addMenu(QStringLiteral("スキン"));
    skins->addAction(QStringLiteral("標準"));
    skins->addSeparator();
    skins->addAction(QStringLiteral("開く…"));
    settings->addSeparator();
    settings->addAction(QStringLiteral("書き出す…"));
    settings->addAction(QStringLiteral("読み込む…"));
    settings->addSeparator();
    settings->addAction(QStringLiteral("同期の設定…"));
    settings->addAction(QStringLiteral("今すぐ同期"));
    auto* sites = new QMenu(QStringLiteral("お気に入り"), &window);
    for (int i = 0; i < kSites; ++i)
        sites->addAction(QStringLiteral("見出しがありません"));
    sites->addSeparator();
    sites->addAction(QStringLiteral("編集…"));
    auto* tray = new QMenu(QStringLiteral("タスク"), &window);
    tray->addAction(QStringLiteral("元に戻す"));
    tray->addAction(QStringLiteral("バージョン情報"));
    tray->addSeparator();
    tray->addAction(QStringLiteral("終了"));
    return tray;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool sameControls = argc > 1 && std::strcmp(argv[1], "--same-controls") == 0;
    QApplication app(argc, argv);
    QFont::insertSubstitutions(kFamily, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    // The same controls are drawn in the faces as the program asks for them: the
    // installed stand-ins by name, regular for the application, bold for captions.
    auto face = [sameControls](QFont::Weight weight) {
        QFont font(kFamily, 9, weight);
        if (sameControls) {
            font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
            font.setStyleStrategy(QFont::PreferAntialias);
        }
        return font;
    };
    if (sameControls)
        QApplication::setFont(face(QFont::Normal));

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(kWidth, kHeight);

    const QFont bold = face(QFont::Bold);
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
    if (sameControls) {
        tray.setContextMenu(addSameControls(window, bold));
    }
    tray.show();

    window.show();
    return app.exec();
}
