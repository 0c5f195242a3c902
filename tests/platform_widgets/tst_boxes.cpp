// The real message and input boxes: a fixed size (no resize handle, no maximise), a title bar without minimise
// and maximise buttons, and wide enough for their whole caption.

#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

using namespace zelt;

// Shows one real message box and two real input boxes and checks their size limits, title bar
// buttons and width against the caption.
class BoxesTest : public QObject
{
    Q_OBJECT

    struct Seen {
        bool shown = false;
        QSize minimum, maximum;
        Qt::WindowFlags flags;
        int width = 0;
        int captionAdvance = 0;
    };

    // Looks at the box that opens next, then closes it.
    static void inspectNextBox(Seen &seen)
    {
        // A zero-delay timer only fires once an event loop runs; message and input block in the
        // box's own modal loop, so by then the box is the active modal widget.
        QTimer::singleShot(0, qApp, [&seen] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // With no modal dialog up, seen stays unshown and the test fails at the check on
            // seen.shown.
            if (!box) {
                return;
            }
            seen.shown = true;
            seen.minimum = box->minimumSize();
            seen.maximum = box->maximumSize();
            seen.flags = box->windowFlags();
            seen.width = box->width();
            seen.captionAdvance = box->fontMetrics().horizontalAdvance(box->windowTitle());
            // Rejecting closes the box so the blocking call returns; an input box closed this way
            // gives no value, which the input branch checks.
            box->reject();
        });
    }

  private Q_SLOTS:
    void boxesAreFixedAndFitTheirCaption_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<QString>("caption");
        // The long captions check that the box grows to fit its title, not only to fit its
        // message.
        QTest::newRow("message") << false << QStringLiteral("ZELT全真模拟软件（二级C）（ZELT考试网）");
        QTest::newRow("input") << true << QStringLiteral("Path设置");
        QTest::newRow("input, long caption") << true << QStringLiteral("请输入Tc完整路径，例如C:\\TC，然后按确定");
    }

    void boxesAreFixedAndFitTheirCaption()
    {
        QFETCH(bool, input);
        QFETCH(QString, caption);
        platform::ui::QtDialogs dialogs;
        Seen seen;
        inspectNextBox(seen);
        if (input) {
            QVERIFY(!dialogs.input(QStringLiteral("请输入Tc完整路径!\n如C:\\TC"), caption, QStringLiteral("C:\\TC")));
        } else {
            dialogs.message(QStringLiteral("考试时间已到!"), caption, platform::Dialogs::Buttons::Ok,
                            platform::Dialogs::Icon::Information);
        }
        QVERIFY(seen.shown);
        // A minimum equal to the maximum leaves nothing to resize, which is what a fixed size
        // means here.
        QCOMPARE(seen.minimum, seen.maximum);
        QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(seen.flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY2(seen.width > seen.captionAdvance, qPrintable(QString::number(seen.width)));
    }
};

QTEST_MAIN(BoxesTest)
#include "tst_boxes.moc"
