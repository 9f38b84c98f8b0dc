// The toolkit's own texts are Japanese whatever the locale: the tests run under
// LC_ALL=C.UTF-8, where Qt alone would speak English.

#include "shell/ToolkitTranslation.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contextMenusAreJapanese();
    void buttonsAreJapanese();
    void fileDialogIsJapanese();
};

void TestTranslation::initTestCase()
{
    QVERIFY2(loadToolkitTranslation(*qApp), "qtbase_ja is not installed (Debian: qt6-translations-l10n)");
}

void TestTranslation::contextMenusAreJapanese()
{
    QLineEdit line;
    std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    QPlainTextEdit box;
    std::unique_ptr<QMenu> boxMenu(box.createStandardContextMenu());
    for (QMenu* menu : {lineMenu.get(), boxMenu.get()}) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text());
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts.filter(QStringLiteral("Paste")).isEmpty() && texts.filter(QStringLiteral("Undo")).isEmpty(),
                 qPrintable(texts.join(QLatin1Char(','))));
        QVERIFY2(!texts.filter(QStringLiteral("貼り付け")).isEmpty(), qPrintable(texts.join(QLatin1Char(','))));
    }
}

void TestTranslation::buttonsAreJapanese()
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

// The skin file dialog, as Qt draws it where the desktop offers none of its own.
void TestTranslation::fileDialogIsJapanese()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(!lookIn->text().isEmpty() && !lookIn->text().contains(QLatin1String("Look")), qPrintable(lookIn->text()));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    for (const QAbstractButton* button : buttons->buttons())
        QVERIFY2(!button->text().contains(QLatin1String("Open")) && !button->text().contains(QLatin1String("Cancel")),
                 qPrintable(button->text()));
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
