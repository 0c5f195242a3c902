// How the windows look whatever the machine's locale: Han characters in their Simplified Chinese forms on every
// text surface, windows placed fully on screen and below the exam bar, question texts that read as plain text,
// and the Linux folders behind the Windows paths the candidate must find.

#include "TestEnv.h"
#include "Windows.h"

#include "../desk/DeskFixture.h"

#include "app/ExamSession.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/FrmAlert.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
#include "online/widgets/WebPane.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Placement.h"
#include "review/ReferenceAnswers.h"
#include "startup/ExamState.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QtTest>

using namespace zelt;

namespace
{

// A line whose characters differ between the Chinese and the Japanese glyph forms.
const QString kProbe = QStringLiteral("所角：");

QImage renderHtml(QTextBrowser *browser, const QString &family)
{
    browser->setHtml(
        QStringLiteral("<body style=\"font-family: %1; font-size: 20px\"><p>%2</p></body>").arg(family, kProbe));
    browser->resize(240, 80);
    QImage image(browser->size(), QImage::Format_RGB32);
    browser->render(&image);
    return image.copy(6, 6, 160, 50); // the text, without the frame
}

} // namespace

class LookTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<app::ExamSession> session;
    /// The exam of the session under test.
    zelt::startup::ExamState &state() const { return session->state(); }

    desk::ui::frmMain *deskMain() const { return session->desk().main(); }
    desk::ui::frmSuspend *deskBar() const { return session->desk().bar(); }
    void openDesk() { session->showDesk(); }

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        session = std::make_unique<app::ExamSession>();
    }

    void cleanup()
    {
        testsupport::closeAllWindows();
        session.reset();
        env.reset();
    }

    // Pages name generic families; under C.UTF-8 they must still draw the Simplified forms: the web pane and the
    // help viewer render the probe as the Simplified font does, and not as the Japanese one.
    void simplifiedFormsInPages_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("japanese");
        for (const char *surface : {"web pane", "help viewer"}) {
            QTest::addRow("%s, sans-serif", surface)
                << QString::fromLatin1(surface) << QStringLiteral("sans-serif") << QStringLiteral("Noto Sans CJK SC")
                << QStringLiteral("Noto Sans CJK JP");
            QTest::addRow("%s, serif", surface)
                << QString::fromLatin1(surface) << QStringLiteral("serif") << QStringLiteral("Noto Serif CJK SC")
                << QStringLiteral("Noto Serif CJK JP");
        }
    }

    void simplifiedFormsInPages()
    {
        QFETCH(QString, surface);
        QFETCH(QString, family);
        QFETCH(QString, simplified);
        QFETCH(QString, japanese);
        std::unique_ptr<QWidget> owner;
        QTextBrowser *browser = nullptr;
        if (surface == QLatin1String("web pane")) {
            auto *pane = new online::ui::WebPane();
            owner.reset(pane);
            browser = pane;
        } else {
            auto *help = new desk::ui::HelpViewer();
            owner.reset(help);
            browser = help->browser;
        }
        const QImage shown = renderHtml(browser, family);
        const QImage wanted = renderHtml(browser, QLatin1Char('\'') + simplified + QLatin1Char('\''));
        const QImage wrong = renderHtml(browser, QLatin1Char('\'') + japanese + QLatin1Char('\''));
        QVERIFY2(wanted != wrong, "the two forms render alike here; the test would prove nothing");
        QVERIFY(shown == wanted);
    }

    // Text boxes, labels and boxes use families whose Han glyphs are the Simplified ones.
    void simplifiedFamiliesInWidgets()
    {
        const QStringList simplified{platform::ui::interfaceFontFamily(), platform::ui::serifFontFamily(),
                                     platform::ui::monospaceFontFamily()};
        QLabel label(kProbe);
        QVERIFY2(simplified.contains(QFontInfo(label.font()).family()), qPrintable(QFontInfo(label.font()).family()));
        QVERIFY(simplified.contains(QFontInfo(platform::ui::simSun(9)).family()));
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
        openDesk();
        QVERIFY(simplified.contains(QFontInfo(deskMain()->RichTxtNotes->font()).family()));
        QCOMPARE(QFontInfo(deskMain()->RichTxtNotes->font()).family(), platform::ui::monospaceFontFamily());
    }

    // The question text opens with the caret at its start and nothing painted as selected; the candidate's own
    // selection is painted.
    void questionTextReadsAsPlainText()
    {
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
        openDesk();
        QTextEdit *notes = deskMain()->RichTxtNotes;
        QCOMPARE(notes->textCursor().position(), 0);
        QVERIFY(notes->textCursor().hasSelection()); // the whole text stays selected: Ctrl+C copies it
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(notes->palette().color(group, QPalette::Highlight), notes->palette().color(group, QPalette::Base));
        }
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(notes->palette().color(QPalette::Active, QPalette::Highlight) !=
                notes->palette().color(QPalette::Active, QPalette::Base));
    }

    // Every window opens inside the screen's free area, below the exam bar, also when it is larger than the
    // screen (a small screen, or 200 % scaling).
    void windowsOpenOnScreenBelowTheBar()
    {
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
        openDesk();
        QVERIFY(QTest::qWaitForWindowExposed(deskBar()));
        deskBar()->tmrTest->stop();
        const QRect bar = deskBar()->frameGeometry();
        const QRect area = platform::ui::placementArea(deskMain());
        QVERIFY2(area.top() > bar.bottom(), "the free area starts below the bar");
        session->desk().showSyllabus();
        session->desk().showAbout();
        session->desk().showHelp();
        auto *alert = new desk::ui::FrmAlert();
        alert->show();
        QList<QWidget *> windows{deskMain(), alert};
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != deskBar() && !windows.contains(w)) {
                windows << w;
            }
        }
        QVERIFY(windows.size() >= 5);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (QWidget *w : std::as_const(windows)) {
            const QRect g = w->geometry();
            QVERIFY2(screen.contains(g), qPrintable(w->objectName()));
            QVERIFY2(g.top() > bar.bottom() || g.left() > bar.right() || g.right() < bar.left(),
                     qPrintable(w->objectName() + QStringLiteral(" under the bar")));
        }
    }

    // A window bigger than the free area is made smaller; one beside its opener is centred on it.
    void placementFitsAndCentres()
    {
        const QRect area = platform::ui::placementArea(nullptr);
        QWidget big;
        big.resize(area.width() * 2, area.height() * 2);
        platform::ui::placeWindow(&big);
        QVERIFY(big.width() < area.width() && big.height() < area.height());
        QVERIFY(area.contains(big.frameGeometry().topLeft()));

        QWidget opener;
        opener.resize(area.width() / 2, area.height() / 2);
        platform::ui::placeWindow(&opener);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        QWidget small;
        small.resize(80, 40);
        platform::ui::placeWindow(&small, &opener);
        const QPoint centre = small.pos() + QPoint(small.frameGeometry().width() / 2, 0);
        QVERIFY(qAbs(centre.x() - opener.frameGeometry().center().x()) <= 60);
    }

    // Messages that name a Windows path the candidate must find also name the folder behind it.
    void hostFoldersBesideWindowsPaths()
    {
        const QString answers = review::AnswersMessage(QStringLiteral("C:\\WEXAM\\24010001\\参考答案"));
        QVERIFY(answers.startsWith(QStringLiteral("试题答案存放在 C:\\WEXAM\\24010001\\参考答案 目录下\n")));
        QVERIFY(answers.endsWith(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001\\参考答案"))));
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
        openDesk();
        QCOMPARE(deskMain()->Label2->text(), QStringLiteral("C:\\WEXAM\\24010001"));
        QCOMPARE(deskMain()->LabHostFolder->text(), TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001")));
        QVERIFY(deskMain()->mnuOpenFolder);
        QCOMPARE(deskMain()->mnuOpenFolder->text(), QStringLiteral("打开考生文件夹"));
    }
};

int main(int argc, char *argv[])
{
    // As the program does before its application object exists.
    platform::ui::prepareFontLanguage();
    QApplication app(argc, argv);
    LookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_look.moc"
