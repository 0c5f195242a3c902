/*
 * Qt Test suite that drives the paper exam's three login windows (splash, login and notice)
 * through an exam session and checks what each one shows, which boxes it raises, which files it
 * writes and which window comes next. init gives every test a fresh TestEnv, a WatchedDialogs
 * object registered as the program's dialogs, a single-instance lock, a PaperSession and a counter
 * in place of the program ender. cleanup then requires that no box appeared without a queued
 * answer and that every queued answer was used. Most tests call start() to run startup::Main, open
 * one window, click or press keys, and then read state(), the recorded boxes, the folders and the
 * m_ended and desks counters. packSet builds the set archives that the notice window's draw
 * unpacks into the examinee folder.
 */
#include "Checks.h"
#include "Clock.h"
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "paper/BankPacker.h"
#include "paper/Login.h"
#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Platform.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Program.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Main.h"
#include "startup/Public.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>
#include <functional>

using namespace zelt;
using testsupport::setClock;
using testsupport::shownWindow;
using namespace zelt::paper::ui;

namespace
{

// Examinee folder as the exam sees it; TestEnv::host turns it into the real folder the test reads,
// and any file written here makes the login see an earlier paper.
const QString kExaminee = QStringLiteral("C:\\WEXAM\\24010001");

// Scripted dialogs that also count boxes nobody queued an answer for and run a hook when a box opens, so a
// test can look at the windows at that moment.
class WatchedDialogs : public platform::ScriptedDialogs
{
  public:
    // Counts the box as unqueued when no answer is waiting, runs the hook, and only then lets the
    // base class give its answer.
    Answer message(const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        // Checked before the base call, because that call is what takes the queued answer off the
        // list.
        if (answers.empty()) {
            ++unqueued;
        }
        // The hook runs while the box is being answered, so it sees the windows exactly as they
        // stand with the box up.
        if (onBox) {
            onBox();
        }
        return platform::ScriptedDialogs::message(text, caption, buttons, icon);
    }
    // Same as message(), but for input boxes and their own queue of inputs.
    std::optional<QString> input(const QString &prompt, const QString &caption, const QString &defaultText) override
    {
        if (inputs.empty()) {
            ++unqueued;
        }
        if (onBox) {
            onBox();
        }
        return platform::ScriptedDialogs::input(prompt, caption, defaultText);
    }
    // Checked to be zero in cleanup, so a box a test did not expect fails that test.
    int unqueued = 0;
    // Set by a test to capture window state when a box opens; left empty, nothing runs.
    std::function<void()> onBox;
};

// Writes text as UTF-8 at dir/rel; callers give rel with forward slashes.
void put(const QString &dir, const QString &rel, const QString &text)
{
    TestEnv::writeFile(dir + QLatin1Char('/') + rel, text.toUtf8());
}

// download.ini for a set: one section per question kind (blank, modi, prog), each naming files of
// the set under keys such as tm and twj; failedStepKeepsOKHidden shows that a section without twj
// makes the hand-out fail.
const QString kIndex = QStringLiteral("[blank]\ntm=blank\\tm.txt/\ntwj=blank\\BLANK1.C/\nda=blank\\BLANK1.C/\n"
                                      "[modi]\ntm=modi\\tm.txt/\ntwj=modi\\MODI1.C/\n"
                                      "[prog]\ntm=prog\\tm.txt/\ntwj=prog\\PROG1.C/\n");

// Packs a small set n into the application folder's Resource folder.
void packSet(const TestEnv &env, int n, const QString &index = kIndex)
{
    // The set's source tree goes in its own folder under the env root, outside the application
    // folder.
    const QString dir = env.root() + QStringLiteral("/set%1").arg(n);
    put(dir, QStringLiteral("Resource/download.ini"), index);
    // Only the blank question's texts carry n, which lets a test tell which set was handed out.
    put(dir, QStringLiteral("blank/tm.txt"), QStringLiteral("填空题 %1").arg(n));
    put(dir, QStringLiteral("blank/BLANK1.C"), QStringLiteral("/* 填空 %1 */\n").arg(n));
    put(dir, QStringLiteral("modi/tm.txt"), QStringLiteral("改错题"));
    put(dir, QStringLiteral("modi/MODI1.C"), QStringLiteral("int main(){return 0;}\n"));
    put(dir, QStringLiteral("prog/tm.txt"), QStringLiteral("编程题"));
    put(dir, QStringLiteral("prog/PROG1.C"), QStringLiteral("void fun(){}\n"));
    // The number is zero-padded to three digits, so set 3 becomes TC003.zip and set 7 becomes
    // TC007.zip.
    const QString zip = env.appDir() + QStringLiteral("/Resource/TC%1.zip").arg(n, 3, 10, QLatin1Char('0'));
    // Makes sure the Resource folder exists before the archive is packed into it.
    QDir().mkpath(env.appDir() + QStringLiteral("/Resource"));
    VERIFY_SUCCEEDS(paper::bank::packBank(dir, zip));
}

// The windows of the login: the session leads through them; the exam desk that follows is stood in for.
enum class Screen { Splash, Login, Notice };

// Session whose showDesk only counts and runs a hook, so a test can see the moment the notice
// window hands over to the desk.
class PaperSession : public app::ExamSession
{
  public:
    // Incremented by every showDesk call; the notice tests expect exactly 1 after a successful
    // draw and 0 after a failed one.
    int desks = 0;
    std::function<void()> onDesk;

    // Reached when the notice window's draw succeeds; onDesk lets a test read the notice labels at
    // that moment.
    void showDesk() override
    {
        ++desks;
        if (onDesk) {
            onDesk();
        }
    }
};

// File names in the host examinee folder, sorted case-sensitively, so notes.txt sorts after the
// upper-case hand-out files.
QStringList examineeFiles()
{
    return QDir(TestEnv::host(kExaminee)).entryList(QDir::Files, QDir::Name);
}

} // namespace

// One test object runs every slot in order; init and cleanup wrap each test function and each data
// row.
class PaperWindowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Shared with platform::setDialogs, so the program raises its boxes through this object while
    // the test reads and queues on it.
    std::shared_ptr<WatchedDialogs> m_dlg;
    // Lock named with the process id, so each test process gets a lock name of its own.
    std::unique_ptr<platform::SingleInstance> m_instance;
    // Calls to the program ender, which init replaces with a counter; Cancel and Esc are expected
    // to raise it to 1.
    int m_ended = 0;
    // Some tests replace it mid-test to act out a new run of the program against the same folders.
    std::unique_ptr<PaperSession> m_session;
    /// The exam of the session under test.
    zelt::startup::ExamState &state() const { return m_session->state(); }

    WatchedDialogs &dlg() { return *m_dlg; }

    // Returns false only for a Screen value outside the three cases, which can come from the int
    // that the data rows cast.
    bool open(Screen screen)
    {
        switch (screen) {
        case Screen::Splash:
            m_session->showSplash();
            return true;
        case Screen::Login:
            m_session->showLogin();
            return true;
        case Screen::Notice:
            m_session->showNotice();
            return true;
        }
        return false;
    }

    // The program's start as main() runs it, in this test's own folders.
    void start(bool testEdition = false)
    {
        // Main must succeed before any window opens; the test edition is switched on only
        // afterwards, on the state Main has filled in.
        QVERIFY(startup::Main(*m_instance, state()));
        if (testEdition) {
            paper::useTestEdition(state());
        }
    }

    // What a candidate sees after the login: the notice window with the paths the splash window set.
    paper::ui::frmSplashNote *openNotice()
    {
        // The notice needs the resource paths that the splash window's login would normally set,
        // so they are set here first.
        paper::setResourcePaths(state());
        if (!open(Screen::Notice)) {
            return nullptr;
        }
        // The notice window that is now visible, or null if the notice did not show.
        return shownWindow<paper::ui::frmSplashNote>();
    }

  private Q_SLOTS:
    // Applied once for the whole run; lookUsesSimplifiedChineseFonts checks what it set.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_dlg = std::make_shared<WatchedDialogs>();
        // Registered before anything runs, so every box from the program reaches the watched
        // dialogs.
        platform::setDialogs(m_dlg);
        m_instance = std::make_unique<platform::SingleInstance>(
            QStringLiteral("tst-paper-windows-%1.lock").arg(QCoreApplication::applicationPid()));
        m_ended = 0;
        m_session = std::make_unique<PaperSession>();
        // Ending the program only bumps the counter, so a Cancel or Esc does not stop the test
        // process.
        platform::ui::setProgramEnder([this] { ++m_ended; });
    }

    void cleanup()
    {
        // Every box a test caused was expected by it, and every answer it queued was used.
        QCOMPARE(dlg().unqueued, 0);
        QVERIFY(dlg().answers.empty());
        QVERIFY(dlg().inputs.empty());
        // Every top-level window is deleted, so shownWindow in the next test cannot find one left
        // over from this test.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            delete w;
        }
        // Teardown runs in the reverse order of init, starting with the program ender that
        // captured this.
        platform::ui::setProgramEnder(nullptr);
        m_session.reset();
        m_instance.reset();
        m_dlg.reset();
        m_env.reset();
    }

    // ---- look and pictures

    void lookUsesSimplifiedChineseFonts()
    {
        // Both the helper font and the plain 宋体 family must resolve to the same installed serif
        // face.
        QCOMPARE(QFontInfo(platform::ui::simSun(12)).family(), QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QVERIFY(!QApplication::windowIcon().isNull());
        // The selection colour of the palette is the program's accent colour.
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), platform::ui::accentColor());
        // The buttons of the standard message and input boxes speak Chinese too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

    void pictureButtonStates_data()
    {
        // Each row runs the state test with one of the two button pictures.
        QTest::addColumn<QString>("picture");
        QTest::newRow("primary") << QStringLiteral(":/login/button-primary.svg");
        QTest::newRow("secondary") << QStringLiteral(":/login/button-secondary.svg");
    }
    void pictureButtonStates()
    {
        QFETCH(QString, picture);
        platform::ui::PictureButton b(picture, QStringLiteral("确 定"));
        QVERIFY(b.hasPicture());
        QCOMPARE(b.text(), QStringLiteral("确 定"));
        // Gives the button a real size, so each grab has pixels to compare.
        b.resize(120, 40);
        QCOMPARE(b.visualState(), platform::ui::PictureButton::State::Normal);
        const QImage normal = b.grab().toImage();
        // Hover is faked by setting the under-mouse attribute directly, without moving a mouse.
        b.setAttribute(Qt::WA_UnderMouse);
        QCOMPARE(b.visualState(), platform::ui::PictureButton::State::Hover);
        const QImage hover = b.grab().toImage();
        b.setDown(true);
        QCOMPARE(b.visualState(), platform::ui::PictureButton::State::Pressed);
        const QImage pressed = b.grab().toImage();
        // Released before disabling, so the last grab shows the disabled state on its own.
        b.setDown(false);
        b.setEnabled(false);
        QCOMPARE(b.visualState(), platform::ui::PictureButton::State::Disabled);
        const QImage disabled = b.grab().toImage();
        // Each state has a picture of its own.
        QVERIFY(normal != hover);
        QVERIFY(hover != pressed);
        QVERIFY(pressed != disabled);
        QVERIFY(normal != disabled);
    }

    void pictureButtonKeys_data()
    {
        // The three keys that must click a focused picture button.
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void pictureButtonKeys()
    {
        QFETCH(int, key);
        platform::ui::PictureButton b(QStringLiteral(":/login/button-primary.svg"), QStringLiteral("确 定"));
        QSignalSpy clicked(&b, &QAbstractButton::clicked);
        QTest::keyClick(&b, Qt::Key(key));
        // One key press gives exactly one click, not none and not two.
        QCOMPARE(clicked.count(), 1);
    }

    void windowsAreFixedPictures_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Each row is a window, its object name and the only size it may have.
        QTest::newRow("splash") << int(Screen::Splash) << QStringLiteral("frmSplash") << QSize(560, 340);
        // Without an earlier paper the login has no keyword rows and ends below its buttons.
        QTest::newRow("login") << int(Screen::Login) << QStringLiteral("frmLogin") << QSize(460, 320);
        QTest::newRow("notice") << int(Screen::Notice) << QStringLiteral("frmSplashNote") << QSize(680, 440);
    }
    void windowsAreFixedPictures()
    {
        QFETCH(int, screen);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        start();
        QVERIFY(open(Screen(screen)));
        platform::ui::PictureForm *w = nullptr;
        // The window is found by object name among the visible top-level widgets; it must also be
        // a PictureForm.
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (t->isVisible() && t->objectName() == name) {
                w = qobject_cast<platform::ui::PictureForm *>(t);
            }
        }
        QVERIFY(w);
        QVERIFY(w->hasPicture());
        // Size, minimum and maximum all equal means the window cannot be resized.
        QCOMPARE(w->size(), size);
        QCOMPARE(w->minimumSize(), size);
        QCOMPARE(w->maximumSize(), size);
        // Only the notice has a close box: it leads back to the login.
        QCOMPARE(w->hasCloseBox(), name == QLatin1String("frmSplashNote"));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        // The picture is drawn: the window is not one flat colour.
        const QImage img = w->grab().toImage();
        // Fails only if the top-left pixel matches both the bottom-centre pixel and the top-right
        // pixel.
        QVERIFY(img.pixel(5, 5) != img.pixel(w->width() / 2, w->height() - 5) ||
                img.pixel(5, 5) != img.pixel(w->width() - 5, 5));
        const QList<platform::ui::PictureButton *> buttons = w->findChildren<platform::ui::PictureButton *>();
        QVERIFY(!buttons.isEmpty());
        for (platform::ui::PictureButton *b : buttons) {
            QVERIFY(b->hasPicture());
            // Every picture button lies wholly inside its window.
            QVERIFY(w->rect().contains(b->geometry()));
        }
    }

    // ---- first window

    void firstWindowByEdition_data()
    {
        QTest::addColumn<bool>("testEdition");
        QTest::newRow("release") << false;
        QTest::newRow("test edition") << true;
    }
    void firstWindowByEdition()
    {
        QFETCH(bool, testEdition);
        start(testEdition);
        // Returns true because both the release and the test edition have a first window.
        QVERIFY(m_session->openFirstWindow());
        if (testEdition) {
            QVERIFY(!shownWindow<paper::ui::frmSplash>());
            paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
            QVERIFY(login);
            QVERIFY(login->LabVersion->isVisible());
            QCOMPARE(login->LabVersion->text(), QStringLiteral("测试版"));
            // The test edition skips the splash, so the paths are set at once: ResFolder is the
            // app folder plus \Resource, and MarkerFolder adds \TEMP\Resource to that.
            QCOMPARE(state().ResFolder, m_env->appDir() + QStringLiteral("\\Resource"));
            QCOMPARE(state().MarkerFolder(), m_env->appDir() + QStringLiteral("\\Resource\\TEMP\\Resource"));
        } else {
            QVERIFY(!shownWindow<paper::ui::frmLogin>());
            paper::ui::frmSplash *splash = shownWindow<paper::ui::frmSplash>();
            QVERIFY(splash);
            QCOMPARE(splash->windowTitle(), QStringLiteral("ZELT二级C公益版"));
            QVERIFY(state().ResFolder.isEmpty()); // set by the splash window's login
        }
    }

    void unknownEditionOpensNothing()
    {
        start();
        // Set after Main, so openFirstWindow meets an edition it knows neither way and must return
        // false with no window shown.
        state().Edition = QStringLiteral("其他");
        QVERIFY(!m_session->openFirstWindow());
        QVERIFY(!shownWindow<paper::ui::frmSplash>());
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
    }

    // ---- splash window

    void splashLoginPreparesTheDosFolderFirst()
    {
        start();
        // Helper files in Resource\pdos, which the splash login copies into C:\vomp.
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/Resource/pdos/CONSX.EXE"), "consx");
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/Resource/pdos/PDUMMY.COM"), "pdummy");
        // A Turbo C folder exists for the queued answer C:\TC to name.
        TestEnv::writeFile(QStringLiteral("C:\\TC\\TC.EXE"), "tc");
        QVERIFY(open(Screen::Splash));
        paper::ui::frmSplash *splash = shownWindow<paper::ui::frmSplash>();
        QVERIFY(splash);
        // The splash may be deleted when it closes, so it is watched through a QPointer rather
        // than the raw pointer.
        QPointer<paper::ui::frmSplash> alive(splash);
        dlg().queueInput(QStringLiteral("C:\\TC"));
        // Starts true, so the check below also fails if the hook never ran, that is, if no box
        // opened at all.
        bool loginSeenDuringPrompt = true;
        dlg().onBox = [&] { loginSeenDuringPrompt = shownWindow<paper::ui::frmLogin>() != nullptr; };
        QTest::mouseClick(splash->cmdLogin, Qt::LeftButton);

        // First use: the Turbo C folder is asked for before the login window opens.
        QVERIFY(!loginSeenDuringPrompt);
        QCOMPARE(dlg().shown.size(), 1);
        QCOMPARE(dlg().shown[0].kind, QStringLiteral("input"));
        QCOMPARE(dlg().shown[0].text, QStringLiteral("请输入Tc完整路径!\n如C:\\TC\n（C: 本机文件夹：") +
                                          TestEnv::host(QStringLiteral("C:\\")) +
                                          QStringLiteral("）\n没有 Turbo C 也可以考试：按“取消”，用内置的代码编辑器"
                                                         "（F2）编辑、编译和运行程序。"));
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("Path设置"));
        QCOMPARE(dlg().shown[0].defaultText, QStringLiteral("C:\\TC"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\vomp\\CONSX.EXE")), QByteArray("consx"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\vomp\\PDUMMY.COM")), QByteArray("pdummy"));
        // The batch file adds the answered folder to PATH, in a line ending in CR LF.
        QVERIFY(TestEnv::readFile(QStringLiteral("C:\\vomp\\pdos.bat")).contains("PATH %PATH%;C:\\TC\r\n"));
        QCOMPARE(state().ResFolder, m_env->appDir() + QStringLiteral("\\Resource"));
        QCOMPARE(state().MarkerFolder(), m_env->appDir() + QStringLiteral("\\Resource\\TEMP\\Resource"));
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        // Either the splash is already deleted or it is hidden.
        QVERIFY(!alive || !alive->isVisible());
        QCOMPARE(m_ended, 0);
    }

    void splashLoginWithAPreparedFolderAsksNothing()
    {
        start();
        // The folder already holds the batch file and both helpers, so the login opens without
        // asking for the Turbo C path.
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDos.bat"), "@echo off\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "c");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "p");
        QVERIFY(open(Screen::Splash));
        QTest::mouseClick(shownWindow<paper::ui::frmSplash>()->cmdLogin, Qt::LeftButton);
        QCOMPARE(dlg().shown.size(), 0);
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        QVERIFY(!shownWindow<paper::ui::frmSplash>());
    }

    void splashCancelEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }
    void splashCancelEndsTheProgram()
    {
        QFETCH(bool, byKey);
        start();
        QVERIFY(open(Screen::Splash));
        paper::ui::frmSplash *splash = shownWindow<paper::ui::frmSplash>();
        // The same end is reached by Esc on the window and by clicking Cancel.
        if (byKey) {
            QTest::keyClick(splash, Qt::Key_Escape);
        } else {
            QTest::mouseClick(splash->cmdCancel, Qt::LeftButton);
        }
        QCOMPARE(m_ended, 1);
        QVERIFY(!shownWindow<paper::ui::frmSplash>());
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
        // Cancelling the splash ends the program before C:\vomp is made.
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\vomp")));
        QCOMPARE(dlg().shown.size(), 0);
    }

    // ---- login window

    void loginOpensInItsDesignerState_data()
    {
        QTest::addColumn<bool>("oldPaper");
        QTest::newRow("no earlier paper") << false;
        QTest::newRow("earlier paper") << true;
    }
    void loginOpensInItsDesignerState()
    {
        QFETCH(bool, oldPaper);
        // One file in the examinee folder is enough for Main to set HasOldPaper.
        if (oldPaper) {
            TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "x");
        }
        start();
        QCOMPARE(state().HasOldPaper, oldPaper);
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *w = shownWindow<paper::ui::frmLogin>();
        QVERIFY(w);
        // Default ticket number, name and ID number when nothing has been kept from an earlier
        // login.
        QCOMPARE(w->txtTestNumber->text(), QStringLiteral("240199990001"));
        QCOMPARE(w->txtTestName->text(), QStringLiteral("ZELT学员"));
        QCOMPARE(w->txtIDNumber->text(), QStringLiteral("000000000000000001"));
        QCOMPARE(w->txtPassword->text(), QString());
        QCOMPARE(w->Label1->text(), QStringLiteral("密码"));
        QCOMPARE(w->Label2->text(), QStringLiteral("输入“yuf”重新抽题"));
        QCOMPARE(w->Label3->text(), QStringLiteral("输入“qoj”使用上次考题及考试剩余时间"));
        // The keyword label, the password box and both hints show only when there is an earlier
        // paper.
        for (QWidget *k : std::initializer_list<QWidget *>{w->Label1, w->txtPassword, w->Label2, w->Label3}) {
            QCOMPARE(k->isVisible(), oldPaper);
        }
        QVERIFY(!w->LabVersion->isVisible());
        // Controls are found by their names.
        for (const char *name : {"txtTestNumber", "txtTestName", "txtIDNumber", "cmdOK", "cmdCancel", "Label1",
                                 "txtPassword", "Label2", "Label3", "LabVersion"}) {
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name)), name);
        }
        // Tab order: ticket number first, name second.
        QCOMPARE(w->txtTestNumber->nextInFocusChain(), static_cast<QWidget *>(w->txtTestName));
        // Offscreen the window may not be active, so having no focus widget at all also passes.
        QVERIFY(w->txtTestNumber->hasFocus() || QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget() == w->txtTestNumber);
        // Nothing of the window covers another control.
        const QList<QWidget *> controls = w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // Hidden controls are skipped, so the hidden keyword row of a window without an earlier
        // paper does not count as overlapping.
        for (QWidget *a : controls) {
            QVERIFY2(!a->isVisible() || w->rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : controls) {
                if (a != b && a->isVisible() && b->isVisible()) {
                    QVERIFY2(!a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + QLatin1String(" / ") + b->objectName()));
                }
            }
        }
    }

    void loginRemembersTicketAndName()
    {
        start();
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *first = shownWindow<paper::ui::frmLogin>();
        QVERIFY(first);
        QCOMPARE(first->txtTestNumber->text(), QStringLiteral("240199990001")); // nothing kept yet
        // Cleared first, because keyClicks appends to the default ticket number rather than
        // replacing it.
        first->txtTestNumber->clear();
        QTest::keyClicks(first->txtTestNumber, QStringLiteral("240100005678"));
        first->txtTestName->setText(QStringLiteral("李四"));
        // With no earlier paper the keyword row is hidden, so OK goes straight to the notice
        // window.
        QTest::mouseClick(first->cmdOK, Qt::LeftButton);
        paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        // Kept in the user's data folder, nothing in the examinee folder.
        QVERIFY(QFileInfo(m_env->dataDir() + QStringLiteral("/zelt/login.ini")).isFile());
        QVERIFY(!QDir(TestEnv::host(QStringLiteral("C:\\WEXAM"))).entryList(QDir::Files).contains("login.ini"));

        // Back from the notice, the login shows them again.
        QTest::keyClick(note, Qt::Key_Escape);
        paper::ui::frmLogin *second = shownWindow<paper::ui::frmLogin>();
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(second->txtTestNumber->text(), QStringLiteral("240100005678"));
        QCOMPARE(second->txtTestName->text(), QStringLiteral("李四"));
        QCOMPARE(second->txtIDNumber->text(), QStringLiteral("000000000000000001"));
        QTest::mouseClick(second->cmdCancel, Qt::LeftButton);
        QCOMPARE(m_ended, 1);

        // The next start of the program, too.
        testsupport::deleteWindows();
        m_session = std::make_unique<PaperSession>();
        start();
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *third = shownWindow<paper::ui::frmLogin>();
        QVERIFY(third);
        QCOMPARE(third->txtTestNumber->text(), QStringLiteral("240100005678"));
        QCOMPARE(third->txtTestName->text(), QStringLiteral("李四"));
    }

    void keywordThroughTheWindow_data()
    {
        // Keywords must match exactly: an empty keyword, yuf and qoj pass, while case changes,
        // blanks and any other text fail.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("yuf") << QStringLiteral("yuf") << true;
        QTest::newRow("qoj") << QStringLiteral("qoj") << true;
        QTest::newRow("QOJ") << QStringLiteral("QOJ") << false;
        QTest::newRow("leading blank") << QStringLiteral(" yuf") << false;
        QTest::newRow("trailing blank") << QStringLiteral("qoj ") << false;
        QTest::newRow("other") << QStringLiteral("123") << false;
    }
    void keywordThroughTheWindow()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, accepted);
        // An earlier paper makes the keyword row visible for typing.
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "x");
        // The same paper is saved, so "qoj" has something to resume.
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/Reload/BLANK1.C"), "x");
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/MyNumberT"), "3\r\n");
        start();
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *w = shownWindow<paper::ui::frmLogin>();
        w->txtTestNumber->clear();
        QTest::keyClicks(w->txtTestNumber, QStringLiteral("240100001234"));
        w->txtTestName->setText(QStringLiteral("陈同学"));
        QTest::keyClicks(w->txtPassword, keyword);
        // A refused keyword raises one OK box, so its answer is queued to keep cleanup's unqueued
        // count at zero.
        if (!accepted) {
            dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        }
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        // Ticket and name reach the state whether or not the keyword is accepted.
        QCOMPARE(state().TestNumber, QStringLiteral("240100001234"));
        QCOMPARE(state().TestName, QStringLiteral("陈同学"));
        if (accepted) {
            QCOMPARE(dlg().shown.size(), 0);
            QCOMPARE(state().LoginKey, keyword);
            QVERIFY(!shownWindow<paper::ui::frmLogin>());
            paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
            QVERIFY(note);
            QCOMPARE(note->LabNum->text(), QStringLiteral("240100001234"));
            QCOMPARE(note->LabName->text(), QStringLiteral("陈同学"));
            // With qoj the old paper goes on, so the random and fixed draw choices are hidden.
            QCOMPARE(note->Opt[0]->isVisible(), keyword != QStringLiteral("qoj"));
            QCOMPARE(note->Opt[1]->isVisible(), keyword != QStringLiteral("qoj"));
        } else {
            QCOMPARE(dlg().shown.size(), 1);
            QCOMPARE(dlg().shown[0].text, QStringLiteral("密码错误,请重输!"));
            QCOMPARE(dlg().shown[0].caption, QStringLiteral("系统提示"));
            QCOMPARE(dlg().shown[0].buttons, platform::Dialogs::Buttons::Ok);
            // The window stays as it was, ready for a corrected keyword.
            QCOMPARE(shownWindow<paper::ui::frmLogin>(), w);
            // A refused keyword is left in the box for the candidate to correct.
            QCOMPARE(w->txtPassword->text(), keyword);
            QVERIFY(w->cmdOK->isVisible() && w->cmdOK->isEnabled());
            QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
            // A corrected keyword on the same window then goes through to the notice.
            w->txtPassword->setText(QStringLiteral("yuf"));
            QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            QVERIFY(shownWindow<paper::ui::frmSplashNote>());
            QCOMPARE(state().LoginKey, QStringLiteral("yuf"));
        }
        QCOMPARE(m_ended, 0);
    }

    void enterAndEscInEveryTextBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        // Four text boxes times three keys gives twelve rows.
        for (const char *box : {"txtTestNumber", "txtTestName", "txtIDNumber", "txtPassword"}) {
            QTest::addRow("Enter in %s", box) << QString::fromLatin1(box) << int(Qt::Key_Return);
            QTest::addRow("keypad Enter in %s", box) << QString::fromLatin1(box) << int(Qt::Key_Enter);
            QTest::addRow("Esc in %s", box) << QString::fromLatin1(box) << int(Qt::Key_Escape);
        }
    }
    void enterAndEscInEveryTextBox()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        // The earlier paper makes txtPassword visible, since the test needs each box shown before
        // it types into it.
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "x");
        start();
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *w = shownWindow<paper::ui::frmLogin>();
        auto *edit = w->findChild<QLineEdit *>(box);
        QVERIFY(edit && edit->isVisible());
        // Keypad Enter is sent with the keypad modifier, as a real keypad would send it.
        QTest::keyClick(edit, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
        if (key == Qt::Key_Escape) {
            QCOMPARE(m_ended, 1);
            QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        } else {
            QCOMPARE(m_ended, 0);
            QVERIFY(shownWindow<paper::ui::frmSplashNote>());
            // Enter submits the default ticket and name unchanged.
            QCOMPARE(state().TestNumber, QStringLiteral("240199990001"));
            QCOMPARE(state().TestName, QStringLiteral("ZELT学员"));
        }
    }

    void loginCancelLeavesTheExam_data()
    {
        QTest::addColumn<bool>("testEdition");
        QTest::newRow("release") << false;
        QTest::newRow("test edition") << true;
    }
    void loginCancelLeavesTheExam()
    {
        QFETCH(bool, testEdition);
        TestEnv::writeFile(kExaminee + QStringLiteral("\\PROG1.C"), "my work");
        start(testEdition);
        QVERIFY(open(Screen::Login));
        QTest::mouseClick(shownWindow<paper::ui::frmLogin>()->cmdCancel, Qt::LeftButton);
        QCOMPARE(m_ended, 1);
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
        const QString reload = m_env->appDir() + QStringLiteral("/Reload/PROG1.C");
        // The test edition leaves the examinee folder alone and copies nothing into Reload.
        if (testEdition) {
            QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\PROG1.C")), QByteArray("my work"));
            QVERIFY(!QFileInfo::exists(reload));
        } else {
            // In the release the examinee folder is removed, its work is kept in Reload and
            // MyNumberT is rewritten to 0.
            QVERIFY(!startup::NameExists(kExaminee));
            QCOMPARE(TestEnv::readFile(reload), QByteArray("my work"));
            QCOMPARE(TestEnv::readFile(m_env->appDir() + QStringLiteral("/MyNumberT")), QByteArray("0\r\n"));
        }
        QCOMPARE(dlg().shown.size(), 0);
    }

    // ---- notice window

    void randomDrawReachesTheDesk()
    {
        start();
        packSet(*m_env, 3);
        // The fixed random value always gives set 3, which packSet has just built.
        platform::setRandomSource([] { return 0.25; }); // set 3
        state().TestName = QStringLiteral("赵六");
        state().TestNumber = QStringLiteral("2401");
        paper::ui::frmSplashNote *w = openNotice();
        QVERIFY(w);
        QVERIFY(w->Opt[0]->isChecked());
        QVERIFY(!w->Opt[1]->isChecked());
        QCOMPARE(w->Opt[0]->text(), QStringLiteral("随机抽题"));
        QCOMPARE(w->Opt[1]->text(), QStringLiteral("固定抽题"));
        // A fresh paper shows a full hour as 60 minutes and 0 seconds, with no zero padding.
        QCOMPARE(w->LabTimeMM->text(), QStringLiteral("60"));
        QCOMPARE(w->LabTimeSS->text(), QStringLiteral("0"));
        QCOMPARE(w->LabName->text(), QStringLiteral("赵六"));
        QCOMPARE(w->LabNum->text(), QStringLiteral("2401"));
        // The labels are read at the moment the desk opens, which shows the draw did not change
        // the time.
        QString mmAtDesk, ssAtDesk;
        m_session->onDesk = [&] {
            mmAtDesk = w->LabTimeMM->text();
            ssAtDesk = w->LabTimeSS->text();
        };
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QCOMPARE(m_session->desks, 1);
        QCOMPARE(mmAtDesk, QStringLiteral("60"));
        QCOMPARE(ssAtDesk, QStringLiteral("0"));
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        QCOMPARE(state().PaperNO, qint16(3));
        // After the draw the examinee folder holds a paper, so HasOldPaper becomes true.
        QVERIFY(state().HasOldPaper);
        // The clock holds the full hour in seconds: 60 × 60 = 3600.
        QCOMPARE(state().ClockReader->TimeLong(), 3600);
        QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "MODI1.C", "PROG1.C"}));
        QCOMPARE(dlg().shown.size(), 0);
    }

    void fixedDrawReachesTheDesk()
    {
        start();
        packSet(*m_env, 7);
        paper::ui::frmSplashNote *w = openNotice();
        QTest::mouseClick(w->Opt[1], Qt::LeftButton);
        QVERIFY(w->Opt[1]->isChecked());
        bool okHiddenWhileAsking = false;
        // Records whether OK is hidden while the set-number box is up, so it cannot be clicked
        // twice.
        dlg().onBox = [&] { okHiddenWhileAsking = !w->cmdOK->isVisible(); };
        dlg().queueInput(QStringLiteral("7"));
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QVERIFY(okHiddenWhileAsking);
        QCOMPARE(dlg().shown.size(), 1);
        QCOMPARE(dlg().shown[0].kind, QStringLiteral("input"));
        // The prompt gives the range 1 to 10 and offers 1 as the default.
        QCOMPARE(dlg().shown[0].text, QStringLiteral("请输入要抽取的套数1--10"));
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("输入套号"));
        QCOMPARE(dlg().shown[0].defaultText, QStringLiteral("1"));
        QCOMPARE(m_session->desks, 1);
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        QCOMPARE(state().PaperNO, qint16(7));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")),
                 platform::gbk::encode(QStringLiteral("/* 填空 7 */\r\n")));
    }

    void resumeShowsTheRemainingTime_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("clock");
        // Saved hh:mm:ss turns into minutes and seconds labels and a clock in seconds, here 45 ×
        // 60 + 10 = 2710.
        QTest::newRow("45:10 left") << QStringLiteral("00:45:10") << QStringLiteral("45") << QStringLiteral("10")
                                    << 45 * 60 + 10;
        QTest::newRow("5:03 left") << QStringLiteral("00:05:03") << QStringLiteral("5") << QStringLiteral("3")
                                   << 5 * 60 + 3;
        // One hour left is shown as 60 minutes, not as 1 hour.
        QTest::newRow("the whole hour") << QStringLiteral("01:00:00") << QStringLiteral("60") << QStringLiteral("0")
                                        << 3600;
        // A saved time of zero starts a fresh hour instead of a paper with no time left.
        QTest::newRow("time ran out: a fresh hour")
            << QStringLiteral("00:00:00") << QStringLiteral("60") << QStringLiteral("0") << 3600;
    }
    void resumeShowsTheRemainingTime()
    {
        QFETCH(QString, saved);
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(int, clock);
        // An earlier run left the exam on set 5 with some time to go, and the candidate's own file.
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "candidate's lines");
        TestEnv::writeFile(kExaminee + QStringLiteral("\\notes.txt"), "own file");
        // Time and set number go into the old session's state and are saved; the new session must
        // take them up from what SaveExamState wrote.
        setClock(state(), saved);
        state().PaperNO = 5;
        startup::SaveExamState(state());
        m_session = std::make_unique<PaperSession>(); // a new run of the program

        start();
        // The set 5 archive is built, so the hand-out files the candidate lacks can come from it.
        packSet(*m_env, 5);
        QVERIFY(state().HasOldPaper);
        QVERIFY(open(Screen::Login));
        paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
        QTest::keyClicks(login->txtPassword, QStringLiteral("qoj"));
        // Return in the password box submits the login, as OK would.
        QTest::keyClick(login->txtPassword, Qt::Key_Return);
        paper::setResourcePaths(state()); // the splash window's part, not run here
        paper::ui::frmSplashNote *w = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(w);
        QVERIFY(!w->Opt[0]->isVisible());
        QVERIFY(!w->Opt[1]->isVisible());
        // The notice shows the time the paper goes on with, before and after the draw.
        QCOMPARE(w->LabTimeMM->text(), minutes);
        QCOMPARE(w->LabTimeSS->text(), seconds);
        QString mmAtDesk, ssAtDesk;
        m_session->onDesk = [&] {
            mmAtDesk = w->LabTimeMM->text();
            ssAtDesk = w->LabTimeSS->text();
        };
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QCOMPARE(m_session->desks, 1);
        QCOMPARE(mmAtDesk, minutes);
        QCOMPARE(ssAtDesk, seconds);
        QCOMPARE(state().ClockReader->TimeLong(), clock);
        QCOMPARE(state().PaperNO, qint16(5));
        // The candidate's files stay, their copy of a hand-out file too; the hand-out files they did not have
        // come from the archive.
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\notes.txt")), QByteArray("own file"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), QByteArray("candidate's lines"));
        // Hand-out files the candidate lacked were added, and the candidate's own notes.txt was
        // kept.
        QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "MODI1.C", "PROG1.C", "notes.txt"}));
        QCOMPARE(dlg().shown.size(), 0);
    }

    void faultySetShowsOKAgain()
    {
        start();
        // Resource exists but holds no archive, so set 3 cannot be unpacked.
        QDir().mkpath(m_env->appDir() + QStringLiteral("/Resource")); // installed, but without set 3
        paper::ui::frmSplashNote *w = openNotice();
        QTest::mouseClick(w->Opt[1], Qt::LeftButton);
        dlg().queueInput(QStringLiteral("3"));
        // The answer for the error box is queued behind the answer for the set-number box.
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(w->cmdOK, Qt::LeftButton); // no archive for set 3
        // Two boxes: the set-number input, then the error box for set 3.
        QCOMPARE(dlg().shown.size(), 2);
        QCOMPARE(dlg().shown[1].text, QStringLiteral("第3套题的文件有误,请重试"));
        QCOMPARE(dlg().shown[1].caption, QStringLiteral("系统提示"));
        QCOMPARE(m_session->desks, 0);
        QCOMPARE(shownWindow<paper::ui::frmSplashNote>(), w);
        // After the error OK shows again, so the candidate can retry.
        QVERIFY(w->cmdOK->isVisible());

        packSet(*m_env, 3); // the archive is replaced; a second OK runs the whole draw again
        dlg().queueInput(QStringLiteral("3"));
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        // The retry raises only one more box, the set-number input, and this time reaches the
        // desk.
        QCOMPARE(dlg().shown.size(), 3);
        QCOMPARE(m_session->desks, 1);
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
    }

    void setNumberAnswers_data()
    {
        // An invalid QVariant row means Cancel and is queued as no text.
        QTest::addColumn<QVariant>("answer"); // text, or nothing for Cancel
        QTest::addColumn<QString>("message");
        // Out-of-range numbers and text that is not a number all get the same range message.
        QTest::newRow("eleven") << QVariant(QStringLiteral("11")) << QStringLiteral("超出套号范围，无法抽题！");
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << QStringLiteral("超出套号范围，无法抽题！");
        QTest::newRow("word") << QVariant(QStringLiteral("三")) << QStringLiteral("超出套号范围，无法抽题！");
        // Empty text and Cancel both end the draw quietly, with no message box.
        QTest::newRow("empty") << QVariant(QString()) << QString();
        QTest::newRow("cancel") << QVariant() << QString();
    }
    void setNumberAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, message);
        start();
        QDir().mkpath(m_env->appDir() + QStringLiteral("/Resource"));
        paper::ui::frmSplashNote *w = openNotice();
        QTest::mouseClick(w->Opt[1], Qt::LeftButton);
        // An invalid variant is queued as nullopt, which the scripted input hands back as a
        // cancelled box.
        dlg().queueInput(answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt);
        // An OK answer is queued only for rows that expect the range message.
        if (!message.isEmpty()) {
            dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        }
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        // One box for a quiet end, two when the range message follows.
        QCOMPARE(dlg().shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty()) {
            QCOMPARE(dlg().shown[1].text, message);
            QCOMPARE(dlg().shown[1].caption, QStringLiteral("系统提示"));
        }
        QCOMPARE(m_session->desks, 0);
        // Whatever the answer, OK comes back and the notice stays open, with no desk.
        QVERIFY(w->cmdOK->isVisible());
        QCOMPARE(shownWindow<paper::ui::frmSplashNote>(), w);
    }

    void failedStepKeepsOKHidden()
    {
        start();
        // The modify question hands out nothing: the draw fails when it hands out the files.
        packSet(*m_env, 2,
                QStringLiteral("[blank]\ntwj=blank\\BLANK1.C/\n[modi]\ntm=modi\\tm.txt/\n"
                               "[prog]\ntwj=prog\\PROG1.C/\n"));
        paper::ui::frmSplashNote *w = openNotice();
        QTest::mouseClick(w->Opt[1], Qt::LeftButton);
        dlg().queueInput(QStringLiteral("2"));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QCOMPARE(dlg().shown.size(), 2);
        // The error box text starts with the window and step name, followed by the error itself.
        QVERIFY2(dlg().shown[1].text.startsWith(QStringLiteral("frmSplashNote - cmdOKErr - ")),
                 qPrintable(dlg().shown[1].text));
        // Something must follow the prefix, so the box is not empty of the error text.
        QVERIFY(dlg().shown[1].text.size() > QStringLiteral("frmSplashNote - cmdOKErr - ").size());
        QCOMPARE(dlg().shown[1].caption, QStringLiteral("ZELT二级C公益版"));
        QCOMPARE(dlg().shown[1].buttons, platform::Dialogs::Buttons::Ok);
        QCOMPARE(m_session->desks, 0);
        QCOMPARE(shownWindow<paper::ui::frmSplashNote>(), w);
        // Unlike a bad set number, a failed hand-out leaves OK hidden.
        QVERIFY(!w->cmdOK->isVisible());
        // Not stuck: the window can now be closed.
        QVERIFY(w->hasCloseBox());
    }

    void enterInTheNoticeStartsTheDraw()
    {
        start();
        packSet(*m_env, 3);
        // 0.2 also gives set 3, which packSet has just built.
        platform::setRandomSource([] { return 0.2; }); // set 3
        paper::ui::frmSplashNote *w = openNotice();
        // Return on the focused random-draw choice starts the draw, as OK does.
        QTest::keyClick(w->Opt[0], Qt::Key_Return);
        QCOMPARE(m_session->desks, 1);
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
    }

    // ---- the road through all three windows

    void splashToDesk()
    {
        start();
        packSet(*m_env, 4);
        // The prepared helper folder means the splash login asks nothing.
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDos.bat"), "@echo off\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "c");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "p");
        QVERIFY(m_session->openFirstWindow());
        QTest::mouseClick(shownWindow<paper::ui::frmSplash>()->cmdLogin, Qt::LeftButton);
        paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
        QVERIFY(login);
        // No earlier paper, so the keyword box is hidden and Return in the name box submits.
        QVERIFY(!login->txtPassword->isVisible());
        QTest::keyClick(login->txtTestName, Qt::Key_Return);
        paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        QTest::mouseClick(note->Opt[1], Qt::LeftButton);
        // Fixed draw of set 4, the only set packed.
        dlg().queueInput(QStringLiteral("4"));
        QTest::mouseClick(note->cmdOK, Qt::LeftButton);
        QCOMPARE(m_session->desks, 1);
        QCOMPARE(state().PaperNO, qint16(4));
        // A fresh draw leaves only the three hand-out files in the examinee folder.
        QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "MODI1.C", "PROG1.C"}));
        QVERIFY(!shownWindow<paper::ui::frmSplash>());
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        QCOMPARE(m_ended, 0);
    }
};

// Builds the QApplication the widgets need and runs every test slot; the moc include is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(PaperWindowsTest)
#include "tst_paper_windows.moc"
