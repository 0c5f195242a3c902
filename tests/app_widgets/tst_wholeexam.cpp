// One whole exam through the program's own windows, headless: start, splash, login, a fixed draw of a set packed
// at run time, the candidate's work in the examinee folder, the hand-in with the score, the results and their
// pages, the explanation, the reference answers, back to the exam, a second hand-in, out to the login, and the
// resumed paper. Every message box is answered by the strict scripted dialogs; the test asserts what the
// candidate reads.

#include "Checks.h"
#include "Require.h"
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/FrmHandInCheck.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
#include "history/HistoryStore.h"
#include "online/ModIsConnect.h"
#include "online/widgets/WebPane.h"
#include "paper/BankPacker.h"
#include "paper/Login.h"
#include "paper/PaperDraw.h"
#include "paper/WindowMessages.h"
#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Platform.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Program.h"
#include "review/widgets/frmConstrue.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Main.h"
#include "startup/Public.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace zelt;

using testsupport::endWindowTest;
using testsupport::flushDeletes;
using testsupport::shownWindow;
using testsupport::Takedown;
using testsupport::takeDownWindows;

namespace
{

const QString kExaminee = QStringLiteral("C:\\WEXAM\\24010001");
const QString kAnswers = QStringLiteral("C:\\WEXAM\\24010001\\参考答案");
const QString kFound = QStringLiteral("/**********found**********/\n");

// The hand-out files and the reference answers of the three questions (UTF-8 with LF here; the packer stores
// them in GBK, C sources with CR LF).
const QString kBlankHandOut = QStringLiteral("#include <stdio.h>\n"
                                             "/* 求数组前n个元素之和 */\n"
                                             "int sum(int a[], int n)\n"
                                             "{\n"
                                             "    int i, s = 0;\n") +
                              kFound + QStringLiteral("    for (___1___)\n") + kFound +
                              QStringLiteral("        s = ___2___;\n") + kFound +
                              QStringLiteral("    return ___3___;\n}\n");
const QString kBlankKey = QStringLiteral("#include <stdio.h>\n"
                                         "/* 求数组前n个元素之和 */\n"
                                         "int sum(int a[], int n)\n"
                                         "{\n"
                                         "    int i, s = 0;\n") +
                          kFound + QStringLiteral("    for (i = 0; i < n; i++)\n") + kFound +
                          QStringLiteral("        s = s + a[i];\n") + kFound + QStringLiteral("    return s;\n}\n");
const QString kModiHandOut = QStringLiteral("int fact(int n)\n{\n") + kFound + QStringLiteral("    int f = 0, i;\n") +
                             QStringLiteral("    for (i = 1; i <= n; i++)\n") + kFound +
                             QStringLiteral("        f = f * i\n    return f;\n}\n");
const QString kModiKey = QStringLiteral("int fact(int n)\n{\n") + kFound + QStringLiteral("    int f = 1, i;\n") +
                         QStringLiteral("    for (i = 1; i <= n; i++)\n") + kFound +
                         QStringLiteral("        f = f * i;\n    return f;\n}\n");

// Set 8 of a small bank: fill-in 3 x 10 points, correction 2 x 15, design 10 + 10 + 20 points read from OUT.DAT.
// The design question hands out its program and an input file and answers with its program and OUT.DAT.
void packSet8(const TestEnv &env)
{
    const QString src = env.root() + QStringLiteral("/bank/TC008");
    const QList<std::pair<QString, QString>> files{
        {QStringLiteral("Resource/download.ini"),
         QStringLiteral(
             "[blank]\ntm=blank\\tm.txt/\ntwj=blank\\BLANK1.C/\nda=blank\\da\\BLANK1.C/\n"
             "dfd=blank\\dfd.txt/\npx=blank\\px.txt/\n"
             "[modi]\ntm=modi\\tm.txt/\ntwj=modi\\MODI1.C/\nda=modi\\da\\MODI1.C/\n"
             "dfd=modi\\dfd.txt/\npx=modi\\px.txt/\n"
             "[prog]\ntm=prog\\tm.txt/\ntwj=prog\\PROG1.C*prog\\IN.DAT/\nda=prog\\da\\PROG1.C*prog\\da\\OUT.DAT/\n"
             "dfd=prog\\dfd.txt/\npx=prog\\px.txt/\n")},
        {QStringLiteral("blank/tm.txt"),
         QStringLiteral("程序填空：函数sum求数组前n个元素之和。\n请在下划线处填入正确的内容。")},
        {QStringLiteral("blank/px.txt"), QStringLiteral("评析：循环变量从0到n-1，逐个累加，最后返回s。")},
        {QStringLiteral("blank/BLANK1.C"), kBlankHandOut},
        {QStringLiteral("blank/da/BLANK1.C"), kBlankKey},
        {QStringLiteral("blank/dfd.txt"),
         QStringLiteral("2@@@BLANK1.C@@@10@@@found@@@for(i=0;i<n;i++)$for(i=0;n>i;i++)@@@"
                        "第1处填空错误###"
                        "2@@@BLANK1.C@@@10@@@found@@@s=s+a[i];$s+=a[i];@@@第2处填空错误###"
                        "1@@@BLANK1.C@@@10@@@found@@@return@@s@@;@@@第3处填空错误")},
        {QStringLiteral("modi/tm.txt"), QStringLiteral("程序修改：函数fact求n的阶乘，改正程序中的错误。")},
        {QStringLiteral("modi/px.txt"), QStringLiteral("评析：f的初值应为1，语句末尾缺少分号。")},
        {QStringLiteral("modi/MODI1.C"), kModiHandOut},
        {QStringLiteral("modi/da/MODI1.C"), kModiKey},
        {QStringLiteral("modi/dfd.txt"), QStringLiteral("2@@@MODI1.C@@@15@@@found@@@intf=1,i;@@@第1处修改错误###"
                                                        "2@@@MODI1.C@@@15@@@found@@@f=f*i;$f*=i;@@@第2处修改错误")},
        {QStringLiteral("prog/tm.txt"),
         QStringLiteral("程序设计：读入IN.DAT中的5个整数，把和、最大值、平均值与最小值写入OUT.DAT。")},
        {QStringLiteral("prog/px.txt"), QStringLiteral("评析：一次循环求出和、最大值与最小值，平均值保留两位小数。")},
        {QStringLiteral("prog/PROG1.C"), QStringLiteral("#include <stdio.h>\nvoid fun(void)\n{\n}\n")},
        {QStringLiteral("prog/IN.DAT"), QStringLiteral("3 1 5 2 4\r\n")},
        {QStringLiteral("prog/da/PROG1.C"),
         QStringLiteral("#include <stdio.h>\nvoid fun(void)\n{\n    /* 参考程序 */\n}\n")},
        {QStringLiteral("prog/da/OUT.DAT"), QStringLiteral("sum=15\r\nmax=5\r\navg=3.00 min=1\r\n")},
        {QStringLiteral("prog/dfd.txt"), QStringLiteral("OUT.DAT@@@10@@@sum=15@@@和不正确###"
                                                        "OUT.DAT@@@10@@@max=5@@@最大值不正确###"
                                                        "OUT.DAT@@@20@@@avg=3.00$min=1@@@平均值或最小值不正确")},
    };
    for (const auto &[name, text] : files) {
        TestEnv::writeFile(src + QLatin1Char('/') + name, text.toUtf8());
    }
    QDir().mkpath(env.appDir() + QStringLiteral("/Resource"));
    VERIFY_SUCCEEDS(paper::bank::packBank(src, env.appDir() + QStringLiteral("/Resource/TC008.zip")));
}

// Text of a file as the candidate's editor writes it: GBK with CR LF.
QByteArray dosText(const QString &text)
{
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::gbk::encode(crlf);
}

QString textOf(QWidget *w, const char *name)
{
    if (auto *l = w->findChild<QLabel *>(QLatin1String(name))) {
        return l->text();
    }
    if (auto *t = w->findChild<QTextEdit *>(QLatin1String(name))) {
        return t->toPlainText();
    }
    return QStringLiteral("(no control %1)").arg(QLatin1String(name));
}

QAbstractButton *buttonOf(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    if (!b) {
        qWarning("no button %s", name);
    }
    return b;
}

// The score grid row by row, cells joined by "|".
QStringList gridRows(QWidget *results)
{
    QStringList rows;
    auto *grid = results->findChild<QTableWidget *>(QStringLiteral("MyFlex"));
    if (!grid) {
        return {QStringLiteral("(no grid)")};
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->columnCount(); ++col) {
            cells << (grid->item(row, col) ? grid->item(row, col)->text() : QStringLiteral("(none)"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// What the question page of the results window shows: indicator, full marks, marks, question text, error text.
QStringList page(QWidget *results)
{
    return {textOf(results, "Label3"), textOf(results, "Label8"), textOf(results, "Label9"),
            textOf(results, "RTxtBox1"), textOf(results, "RTxtBox2")};
}

QStringList filesIn(const QString &windowsFolder)
{
    return QDir(TestEnv::host(windowsFolder)).entryList(QDir::Files, QDir::Name);
}

// Chinese text typed the way an input method delivers it: one committed string.
void typeWithInputMethod(QWidget *edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

} // namespace

class WholeExamTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<app::ExamSession> m_session;
    /// The exam of the session under test.
    zelt::startup::ExamState &state() const { return m_session->state(); }
    int m_ended = 0;

    desk::ui::frmMain *deskMain() const { return m_session->desk().main(); }
    desk::ui::frmSuspend *deskBar() const { return m_session->desk().bar(); }

    platform::ScriptedDialogs &dlg() { return m_env->dialogs(); }

    // The texts of the boxes shown from index from on.
    QStringList boxesFrom(qsizetype from)
    {
        QStringList texts;
        for (qsizetype i = from; i < dlg().shown.size(); ++i) {
            texts << dlg().shown[i].text;
        }
        return texts;
    }

    void clickPanel(int index)
    {
        QTest::mouseClick(deskBar()->StatusBar, Qt::LeftButton, {}, deskBar()->StatusBar->panelRect(index).center());
    }

    // The desk is open with its bar counting; the bar's own timer is stopped so that only the test's ticks count.
    bool deskIsOpen()
    {
        if (!deskMain() || !deskMain()->isVisible() || !deskBar() || !deskBar()->isVisible() ||
            !deskBar()->tmrTest->isActive()) {
            return false;
        }
        deskBar()->tmrTest->stop();
        return true;
    }

    void tick(int seconds)
    {
        for (int i = 0; i < seconds && deskBar(); ++i) {
            deskBar()->tmrTest_Timer();
        }
    }

    // The candidate types into the login window and presses OK.
    void logIn(const QString &keyword, bool keywordAsked = true)
    {
        paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
        QVERIFY(login);
        // When an earlier paper exists the keyword is asked for.
        QCOMPARE(login->txtPassword->isVisible(), keywordAsked);
        login->txtTestNumber->clear();
        QTest::keyClicks(login->txtTestNumber, QStringLiteral("240180012345"));
        login->txtTestName->clear();
        typeWithInputMethod(login->txtTestName, QStringLiteral("李明"));
        login->txtIDNumber->clear();
        QTest::keyClicks(login->txtIDNumber, QStringLiteral("110101200001011234"));
        QTest::keyClicks(login->txtPassword, keyword);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    }

    // Clicks a bar panel; a check before the hand-in (work left undone) is answered "继续交卷".
    void clickPanelPastCheck(int index)
    {
        QTimer goOn;
        goOn.setInterval(20);
        connect(&goOn, &QTimer::timeout, this, [] {
            if (auto *check = qobject_cast<desk::ui::FrmHandInCheck *>(QApplication::activeModalWidget())) {
                QTest::mouseClick(check->cmdGoOn, Qt::LeftButton);
            }
        });
        goOn.start();
        clickPanel(index);
    }

    // Hands in from the bar: OK to both confirmations, Yes to the score question.
    void handInWithScore()
    {
        const qsizetype before = dlg().shown.size();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Yes);
        clickPanelPastCheck(3);
        flushDeletes();
        QCOMPARE(boxesFrom(before), (QStringList{QStringLiteral("交卷前请保存相关文件，否则没有成绩！"),
                                                 QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！"),
                                                 QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)")}));
        for (qsizetype i = before; i < dlg().shown.size(); ++i) {
            QCOMPARE(dlg().shown[i].caption, QStringLiteral("信息提示"));
        }
        QCOMPARE(dlg().shown[before].buttons, platform::Dialogs::Buttons::OkCancel);
        QCOMPARE(dlg().shown[before + 1].buttons, platform::Dialogs::Buttons::OkCancel);
        QCOMPARE(dlg().shown[before + 2].buttons, platform::Dialogs::Buttons::YesNo);
        // The results window is the only window left.
        QVERIFY(!deskBar());
        QVERIFY(!deskMain() || !deskMain()->isVisible());
        QVERIFY(shownWindow<review::ui::frmGrade>());
    }

    // Hands in from the bar without the score: OK to both confirmations, No to the score question.
    void handInWithoutScore()
    {
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::No);
        clickPanelPastCheck(3);
        flushDeletes();
        QVERIFY(!deskBar());
    }

    // The program starts as a candidate starts it: Main, the splash window, its login button.
    void startProgram()
    {
        QVERIFY(startup::Main(*m_instance, state()));
        QVERIFY(m_session->openFirstWindow());
        paper::ui::frmSplash *splash = shownWindow<paper::ui::frmSplash>();
        QVERIFY(splash);
        QTest::mouseClick(splash->cmdLogin, Qt::LeftButton);
        QVERIFY(shownWindow<paper::ui::frmLogin>());
    }

    // The program ends (it was left, or it crashed) and is started again.
    void restart()
    {
        takeDownWindows(Takedown::Delete);
        m_session = std::make_unique<app::ExamSession>();
        m_instance.reset();
        m_instance = std::make_unique<platform::SingleInstance>();
        m_ended = 0;
        startProgram();
    }

    // The notice window: a fixed draw of set.
    void drawFixed(int set)
    {
        paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        QTest::mouseClick(note->Opt[1], Qt::LeftButton);
        dlg().queueInput(QString::number(set));
        QTest::mouseClick(note->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(deskIsOpen());
        QCOMPARE(state().PaperNO, qint16(set));
    }

    // The notice window of a resumed paper: its OK, and the remaining time it showed (the same before and after OK).
    QString resumeAtNotice()
    {
        QPointer<paper::ui::frmSplashNote> note = shownWindow<paper::ui::frmSplashNote>();
        if (!note) {
            return QStringLiteral("(no notice window)");
        }
        const QString before = note->LabTimeMM->text() + QLatin1Char(':') + note->LabTimeSS->text();
        QTest::mouseClick(note->cmdOK, Qt::LeftButton);
        const QString shown = note ? note->LabTimeMM->text() + QLatin1Char(':') + note->LabTimeSS->text()
                                   : QStringLiteral("(notice gone)");
        flushDeletes();
        return shown == before ? shown : before + QStringLiteral(" before OK, then ") + shown;
    }

    // The machine has run the simulator before (the DOS-box folder is prepared); the bank holds set 8, and set 3
    // with the same questions.
    void prepareMachine()
    {
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDos.bat"), "@echo off\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "c");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "p");
        packSet8(*m_env);
        QFile::copy(m_env->appDir() + QStringLiteral("/Resource/TC008.zip"),
                    m_env->appDir() + QStringLiteral("/Resource/TC003.zip"));
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/Resource/page/zelt.htm"),
                           platform::gbk::encode(QStringLiteral("<html><body><p>本地页面</p></body></html>")));
    }

    QByteArray app(const char *name) const
    {
        return TestEnv::readFile(m_env->appDir() + QLatin1Char('/') + QLatin1String(name));
    }

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_instance = std::make_unique<platform::SingleInstance>();
        m_ended = 0;
        // Offline: the results window shows the local page of the application folder.
        online::ModIsConnect::setConnectionProbe([] { return online::ModIsConnect::ConnectionState{}; });
        m_session = std::make_unique<app::ExamSession>();
        platform::ui::setProgramEnder([this] { ++m_ended; });
    }

    void cleanup()
    {
        endWindowTest(*m_env, Takedown::Delete);
        platform::ui::setProgramEnder(nullptr);
        online::ModIsConnect::setConnectionProbe(nullptr);
        m_session.reset();
        m_instance.reset();
        m_env.reset();
    }

    void wholeExam()
    {
        // The machine has run the simulator before: the DOS-box folder is prepared and an examinee folder of an
        // earlier paper is still there, so the login offers the keyword.
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDos.bat"), "@echo off\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "c");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "p");
        TestEnv::writeFile(kExaminee + QStringLiteral("\\OLD.C"), "an earlier paper");
        packSet8(*m_env);
        TestEnv::writeFile(m_env->appDir() + QStringLiteral("/Resource/page/zelt.htm"),
                           platform::gbk::encode(QStringLiteral("<html><head><meta charset=\"gbk\"></head><body>"
                                                                "<p>欢迎使用模拟考试系统。</p></body></html>")));

        // Start: the splash window.
        QVERIFY(startup::Main(*m_instance, state()));
        QVERIFY(m_session->openFirstWindow());
        paper::ui::frmSplash *splash = shownWindow<paper::ui::frmSplash>();
        QVERIFY(splash);
        QTest::mouseClick(splash->cmdLogin, Qt::LeftButton);
        QVERIFY(!shownWindow<paper::ui::frmSplash>());

        // Login with a new draw.
        logIn(QStringLiteral("yuf"));
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(!shownWindow<paper::ui::frmLogin>());
        QCOMPARE(state().TestNumber, QStringLiteral("240180012345"));
        QCOMPARE(state().TestName, QStringLiteral("李明"));

        // The notice window, fixed draw of set 8.
        paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        QCOMPARE(note->LabNum->text(), QStringLiteral("240180012345"));
        QCOMPARE(note->LabName->text(), QStringLiteral("李明"));
        QVERIFY(note->Opt[0]->isChecked());
        QTest::mouseClick(note->Opt[1], Qt::LeftButton);
        dlg().queueInput(QStringLiteral("8"));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(note->cmdOK, Qt::LeftButton);
        flushDeletes();
        // The earlier paper was never saved: before the new one replaces it, it is moved aside and the candidate
        // is told where.
        QCOMPARE(boxesFrom(0).size(), 2);
        QCOMPARE(boxesFrom(0).at(0), QStringLiteral("请输入要抽取的套数1--10"));
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("输入套号"));
        const QString keptAt = dlg().shown[1].text.section(QLatin1Char('\n'), 1);
        QCOMPARE(dlg().shown[1].text, paper::backedUpText(keptAt));
        QCOMPARE(TestEnv::readFile(keptAt + QStringLiteral("/OLD.C")), QByteArray("an earlier paper"));
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());

        // The exam desk: a fresh hour, the candidate on the bar, the first question on the main window, the
        // examinee folder holding exactly the hand-out files of the new paper.
        QVERIFY(deskIsOpen());
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("01:00:00"));
        QCOMPARE(deskBar()->StatusBar->panelText(1), QStringLiteral("240180012345 李明"));
        QCOMPARE(deskMain()->RichTxtNotes->toPlainText(),
                 QStringLiteral("程序填空：函数sum求数组前n个元素之和。\n请在下划线处填入正确的内容。"));
        QCOMPARE(filesIn(kExaminee), (QStringList{"BLANK1.C", "IN.DAT", "MODI1.C", "PROG1.C"}));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), dosText(kBlankHandOut));

        // The candidate hides the main window to work in the DOS box, and shows it again.
        clickPanel(0);
        QVERIFY(!deskMain()->isVisible());
        QCOMPARE(deskBar()->StatusBar->panelText(0), QStringLiteral("显示窗口"));
        clickPanel(0);
        QVERIFY(deskMain()->isVisible());
        QCOMPARE(deskBar()->StatusBar->panelText(0), QStringLiteral("隐藏窗口"));

        // Twelve minutes and five seconds of work: the first blank right, the other two wrong; the first
        // correction right, the second left as it was; the design program writes OUT.DAT with the sum right, the
        // maximum wrong and the average wrong.
        QString blank = kBlankHandOut;
        blank.replace(QStringLiteral("for (___1___)"), QStringLiteral("for (i = 0; i < n; i++)"));
        blank.replace(QStringLiteral("s = ___2___;"), QStringLiteral("s = a[i];"));
        blank.replace(QStringLiteral("return ___3___;"), QStringLiteral("return s+1;"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), dosText(blank));
        QString modi = kModiHandOut;
        modi.replace(QStringLiteral("int f = 0, i;"), QStringLiteral("int f = 1, i;"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\MODI1.C"), dosText(modi));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\OUT.DAT"),
                           dosText(QStringLiteral("sum=15\nmax=4\navg=2.50 min=1\n")));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\草稿.TXT"), platform::gbk::encode(QStringLiteral("我的草稿")));
        tick(12 * 60 + 5);
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:47:55"));

        // Hand in and ask for the score.
        handInWithScore();
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<review::ui::frmGrade> results = shownWindow<review::ui::frmGrade>();
        QVERIFY(results);
        QCOMPARE(TestEnv::readFile(m_env->appDir() + QStringLiteral("/Resource/ZELT_2TC.ini")),
                 QByteArray("[status]\r\ntime=00:47:55/\r\nTestNO=8/\r\n"));

        // The results as the candidate reads them: the first page with errors, the web pane one click away.
        QCOMPARE(results->windowTitle(), QStringLiteral("考试成绩(www.zelt.example) - 套题编号：8"));
        QCOMPARE(gridRows(results), (QStringList{"|题号|本题分值|考生得分", "程序填空的分|1|30|10",
                                                 "程序修改的分|2|30|15", "程序设计的分|3|40|10"}));
        QCOMPARE(textOf(results, "Label7"), QStringLiteral("35"));
        auto *web = results->findChild<online::ui::WebPane *>(QStringLiteral("WebBrowser1"));
        QVERIFY(web && !web->isVisible());
        QTest::mouseClick(buttonOf(results, "CmdNews"), Qt::LeftButton);
        QVERIFY(web->isVisible());
        QVERIFY(web->toPlainText().contains(QStringLiteral("欢迎使用模拟考试系统。")));
        QTest::mouseClick(buttonOf(results, "CmdKsErr"), Qt::LeftButton);
        QVERIFY(!web->isVisible());
        QVERIFY(results->findChild<QTextEdit *>(QStringLiteral("RTxtBox2"))->isVisible());
        QVERIFY(!buttonOf(results, "cmdPre")->isEnabled());
        QCOMPARE(page(results),
                 (QStringList{"1/3", "30", "10", "程序填空：函数sum求数组前n个元素之和。\n请在下划线处填入正确的内容。",
                              "第2处填空错误\n"
                              "您做的答案是：          s = a[i];\n"
                              "正确的答案是：          s = s + a[i];\n"
                              "第3处填空错误\n"
                              "您做的答案是：      return s+1;\n"
                              "正确的答案是：      return s;\n"}));
        QTest::mouseClick(buttonOf(results, "cmdNext"), Qt::LeftButton);
        QCOMPARE(page(results), (QStringList{"2/3", "30", "15", "程序修改：函数fact求n的阶乘，改正程序中的错误。",
                                             "第2处修改错误\n"
                                             "您做的答案是：          f = f * i\n"
                                             "正确的答案是：          f = f * i;\n"}));
        QTest::mouseClick(buttonOf(results, "cmdNext"), Qt::LeftButton);
        // The design page: each missed group with the expected text beside what the program wrote.
        QCOMPARE(page(results),
                 (QStringList{"3/3", "40", "10",
                              "程序设计：读入IN.DAT中的5个整数，把和、最大值、平均值与最小值写入OUT.DAT。",
                              "最大值不正确\n"
                              "应写出的结果：  max=「5」\n"
                              "程序写出的是：  max=「4」\n"
                              "（第5个字符起不同）\n"
                              "平均值或最小值不正确\n"
                              "应写出的结果：  avg=「3」.00\n"
                              "程序写出的是：  avg=「2」.50 min=1\n"
                              "（第5个字符起不同）\n"}));
        QVERIFY(!buttonOf(results, "cmdNext")->isEnabled());
        QVERIFY(buttonOf(results, "cmdPre")->isEnabled());
        // Paging changes neither the grid nor the total.
        QCOMPARE(gridRows(results).value(3), QStringLiteral("程序设计的分|3|40|10"));
        QCOMPARE(textOf(results, "Label7"), QStringLiteral("35"));

        // The explanation of page 3.
        QStringList explained;
        QTimer::singleShot(0, this, [&explained] {
            auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget());
            if (!d) {
                explained << QStringLiteral("no explanation window");
                return;
            }
            explained << d->windowTitle() << textOf(d, "Label1") << textOf(d, "RichTM") << textOf(d, "RichPX");
            QTest::mouseClick(buttonOf(d, "cmdCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(buttonOf(results, "cmdConstrue"), Qt::LeftButton);
        QCOMPARE(explained, (QStringList{"试题评析(www.zelt.example) - 套题编号：8", "考试内容:  程序设计",
                                         "程序设计：读入IN.DAT中的5个整数，把和、最大值、平均值与最小值写入OUT.DAT。",
                                         "评析：一次循环求出和、最大值与最小值，平均值保留两位小数。"}));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(results->isVisible());

        // The reference answers: every answer file of the three questions, the reference bytes as packed.
        qsizetype before = dlg().shown.size();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(buttonOf(results, "cmdBuildResult"), Qt::LeftButton);
        QCOMPARE(boxesFrom(before),
                 QStringList{QStringLiteral("试题答案存放在 C:\\WEXAM\\24010001\\参考答案 目录下\n本机文件夹：") +
                             TestEnv::host(kAnswers)});
        QCOMPARE(dlg().shown[before].caption, QStringLiteral("信息提示"));
        QCOMPARE(dlg().shown[before].buttons, platform::Dialogs::Buttons::Ok);
        QCOMPARE(filesIn(kAnswers), (QStringList{"BLANK1.C", "MODI1.C", "OUT.DAT", "PROG1.C"}));
        QCOMPARE(TestEnv::readFile(kAnswers + QStringLiteral("\\BLANK1.C")), dosText(kBlankKey));
        QCOMPARE(TestEnv::readFile(kAnswers + QStringLiteral("\\MODI1.C")), dosText(kModiKey));
        QCOMPARE(TestEnv::readFile(kAnswers + QStringLiteral("\\OUT.DAT")),
                 QByteArray("sum=15\r\nmax=5\r\navg=3.00 min=1\r\n"));
        // The candidate's own result file is not touched.
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\OUT.DAT")),
                 QByteArray("sum=15\r\nmax=4\r\navg=2.50 min=1\r\n"));

        // Back to the exam: the countdown goes on from where the hand-in stopped it; nothing is saved.
        QTest::mouseClick(buttonOf(results, "cmdGoBack"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!results);
        QVERIFY(!shownWindow<review::ui::frmGrade>());
        QVERIFY(deskIsOpen());
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:47:55"));
        QCOMPARE(deskBar()->StatusBar->panelText(0), QStringLiteral("隐藏窗口"));
        QVERIFY(!QFileInfo::exists(m_env->appDir() + QStringLiteral("/MyTestTime")));
        tick(35);
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:47:20"));

        // The candidate mends the second correction and the maximum, and hands in again: a fresh results window.
        modi.replace(QStringLiteral("f = f * i\n"), QStringLiteral("f = f * i;\n"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\MODI1.C"), dosText(modi));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\OUT.DAT"),
                           dosText(QStringLiteral("sum=15\nmax=5\navg=2.50 min=1\n")));
        handInWithScore();
        if (QTest::currentTestFailed()) {
            return;
        }
        results = shownWindow<review::ui::frmGrade>();
        QVERIFY(results);
        QCOMPARE(TestEnv::readFile(m_env->appDir() + QStringLiteral("/Resource/ZELT_2TC.ini")),
                 QByteArray("[status]\r\ntime=00:47:20/\r\nTestNO=8/\r\n"));
        QCOMPARE(gridRows(results), (QStringList{"|题号|本题分值|考生得分", "程序填空的分|1|30|10",
                                                 "程序修改的分|2|30|30", "程序设计的分|3|40|20"}));
        QCOMPARE(textOf(results, "Label7"), QStringLiteral("60"));
        {
            // Both graded hand-ins are in the candidate's history, in the test's own data folder: one paper, one
            // exam with its first total, handed in twice, the latest with 60.
            history::HistoryStore store;
            QVERIFY(store.defaultPath().startsWith(m_env->dataDir()));
            QVERIFY2(store.open(), qPrintable(store.error()));
            QStringList totals;
            for (const history::ExamRecord &e : store.exams()) {
                totals << QStringLiteral("%1:%2 x%3 latest %4")
                              .arg(e.set)
                              .arg(e.total.value_or(-1))
                              .arg(e.handIns)
                              .arg(e.latestTotal.value_or(-1));
            }
            QCOMPARE(totals, (QStringList{"8:35 x2 latest 60"}));
        }
        QVERIFY(!results->findChild<online::ui::WebPane *>(QStringLiteral("WebBrowser1"))->isVisible());
        QCOMPARE(textOf(results, "Label3"), QStringLiteral("1/3"));
        QTest::mouseClick(buttonOf(results, "cmdNext"), Qt::LeftButton);
        QCOMPARE(textOf(results, "RTxtBox2"), QString());
        QTest::mouseClick(buttonOf(results, "cmdNext"), Qt::LeftButton);
        QCOMPARE(textOf(results, "RTxtBox2"), QStringLiteral("平均值或最小值不正确\n"
                                                             "应写出的结果：  avg=「3」.00\n"
                                                             "程序写出的是：  avg=「2」.50 min=1\n"
                                                             "（第5个字符起不同）\n"));

        // Out to the login: the score records are released and the exam is saved.
        QTest::mouseClick(buttonOf(results, "cmdExit"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!results);
        QVERIFY(!shownWindow<review::ui::frmGrade>());
        const grading::GradedPaper &kept = m_session->gradedPaper();
        QVERIFY(!kept.records[0] && !kept.records[1] && !kept.records[2]);
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        QCOMPARE(TestEnv::readFile(m_env->appDir() + QStringLiteral("/MyTestTime")), QByteArray("\"00:47:20\"\r\n"));
        QCOMPARE(TestEnv::readFile(m_env->appDir() + QStringLiteral("/MyNumberT")), QByteArray("8\r\n"));
        QCOMPARE(m_ended, 0);

        // Resume with "qoj": the same paper with its remaining time, and the candidate's files as they were left.
        logIn(QStringLiteral("qoj"));
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<paper::ui::frmSplashNote> resumeNote = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(resumeNote);
        QVERIFY(!resumeNote->Opt[0]->isVisible() && !resumeNote->Opt[1]->isVisible());
        QTest::mouseClick(resumeNote->cmdOK, Qt::LeftButton);
        QVERIFY(resumeNote); // closed, and deleted with the next deferred deletes
        QCOMPARE(resumeNote->LabTimeMM->text() + QLatin1Char(':') + resumeNote->LabTimeSS->text(),
                 QStringLiteral("47:20"));
        flushDeletes();
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        QVERIFY(deskIsOpen());
        QCOMPARE(state().PaperNO, qint16(8));
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:47:20"));
        QCOMPARE(deskMain()->RichTxtNotes->toPlainText(),
                 QStringLiteral("程序填空：函数sum求数组前n个元素之和。\n请在下划线处填入正确的内容。"));
        QCOMPARE(filesIn(kExaminee), (QStringList{"BLANK1.C", "IN.DAT", "MODI1.C", "OUT.DAT", "PROG1.C", "草稿.TXT"}));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), dosText(blank));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\MODI1.C")), dosText(modi));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\OUT.DAT")),
                 QByteArray("sum=15\r\nmax=5\r\navg=2.50 min=1\r\n"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\草稿.TXT")),
                 platform::gbk::encode(QStringLiteral("我的草稿")));
        QCOMPARE(filesIn(kAnswers), (QStringList{"BLANK1.C", "MODI1.C", "OUT.DAT", "PROG1.C"}));
        tick(1);
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:47:19"));

        // Every box of the whole exam, in order: the set number, where the earlier paper went, two hand-ins of three
        // boxes, the answers' note.
        QCOMPARE(dlg().shown.size(), 2 + 3 + 1 + 3);
        QCOMPARE(m_ended, 0);
    }

    // A graded exam left through "退  出" can be resumed at every later login, also after a cancelled one.
    void resumeAfterResultsExit()
    {
        prepareMachine();
        startProgram();
        logIn(QString(), false); // nothing earlier on this machine
        drawFixed(8);
        const QString work = QStringLiteral("/* 我的答案 */\n");
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), dosText(work));
        tick(100);
        handInWithScore();
        QPointer<review::ui::frmGrade> results = shownWindow<review::ui::frmGrade>();
        QVERIFY(results);
        QTest::mouseClick(buttonOf(results, "cmdExit"), Qt::LeftButton);
        flushDeletes();
        QCOMPARE(app("MyTestTime"), QByteArray("\"00:58:20\"\r\n"));

        // The login after a fixed draw offers the keyword: a saved exam exists. Cancel leaves.
        paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
        QVERIFY(login && login->txtPassword->isVisible());
        QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
        QCOMPARE(m_ended, 1);
        QVERIFY(!startup::FolderExists(kExaminee));

        // The next start offers the keyword although no examinee folder is left; cancelling keeps the saved exam.
        restart();
        login = shownWindow<paper::ui::frmLogin>();
        QVERIFY(login && login->txtPassword->isVisible());
        QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
        QCOMPARE(m_ended, 1);
        QCOMPARE(app("MyTestTime"), QByteArray("\"00:58:20\"\r\n"));
        QCOMPARE(app("MyNumberT"), QByteArray("8\r\n"));
        QCOMPARE(app("Reload/BLANK1.C"), dosText(work));

        // And the start after that resumes it with "qoj": the saved files and the saved time.
        restart();
        logIn(QStringLiteral("qoj"));
        QCOMPARE(resumeAtNotice(), QStringLiteral("58:20"));
        QVERIFY(deskIsOpen());
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:58:20"));
        QCOMPARE(state().PaperNO, qint16(8));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), dosText(work));
        QCOMPARE(dlg().shown.size(), 1 + 3); // the set number and one hand-in: nothing else was asked
    }

    // A new paper drawn after a graded one is saved when it is handed in without the score, and "qoj" resumes it.
    void newPaperAfterResultsIsSaved()
    {
        prepareMachine();
        startProgram();
        logIn(QString(), false);
        drawFixed(8);
        handInWithScore();
        QTest::mouseClick(buttonOf(shownWindow<review::ui::frmGrade>(), "cmdExit"), Qt::LeftButton);
        flushDeletes();

        logIn(QStringLiteral("yuf"));
        drawFixed(3);
        const QByteArray work = dosText(QStringLiteral("/* 第3套的答案 */\n"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\MODI1.C"), work);
        tick(41);
        handInWithoutScore();
        QCOMPARE(m_ended, 0); // the bar was the last window; the program ends with it
        QVERIFY(!startup::FolderExists(kExaminee));
        QCOMPARE(app("MyNumberT"), QByteArray("3\r\n"));
        QCOMPARE(app("MyTestTime"), QByteArray("\"00:59:19\"\r\n"));

        restart();
        logIn(QStringLiteral("qoj"));
        QCOMPARE(resumeAtNotice(), QStringLiteral("59:19"));
        QVERIFY(deskIsOpen());
        QCOMPARE(state().PaperNO, qint16(3));
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:59:19"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\MODI1.C")), work);
        QVERIFY(!startup::FolderExists(kAnswers));
    }

    // Resumed in the same run after the results, edited, handed in without the score: the edit and the smaller
    // remaining time are what the next "qoj" brings back.
    void resumedPaperKeepsItsNewestWork()
    {
        prepareMachine();
        startProgram();
        logIn(QString(), false);
        drawFixed(8);
        tick(60);
        handInWithScore();
        QTest::mouseClick(buttonOf(shownWindow<review::ui::frmGrade>(), "cmdExit"), Qt::LeftButton);
        flushDeletes();
        QCOMPARE(app("MyTestTime"), QByteArray("\"00:59:00\"\r\n"));

        logIn(QStringLiteral("qoj"));
        QCOMPARE(resumeAtNotice(), QStringLiteral("59:0"));
        QVERIFY(deskIsOpen());
        const QByteArray edited = dosText(QStringLiteral("/* 后来改的 */\n"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), edited);
        tick(120);
        handInWithoutScore();
        QVERIFY(!startup::FolderExists(kExaminee));

        restart();
        logIn(QStringLiteral("qoj"));
        QCOMPARE(resumeAtNotice(), QStringLiteral("57:0"));
        QVERIFY(deskIsOpen());
        QCOMPARE(deskBar()->richTxtTime->text(), QStringLiteral("00:57:00"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), edited);
    }

    // The program crashed mid-exam: the login says what the keyword does with the work on disk; "qoj" resumes the
    // work as it is with the time last recorded; a new draw first moves the work to a dated copy.
    void crashKeepsTheWork()
    {
        prepareMachine();
        startProgram();
        logIn(QString(), false);
        drawFixed(8);
        const QByteArray work = dosText(QStringLiteral("/* 崩溃前的答案 */\n"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), work);
        tick(95); // recorded at 00:58:30

        restart(); // no save: the crash
        paper::ui::frmLogin *login = shownWindow<paper::ui::frmLogin>();
        QVERIFY(login && login->txtPassword->isVisible());
        QVERIFY(login->LabUnsaved->isVisible());
        QVERIFY(login->LabUnsaved->text().contains(QStringLiteral("qoj")));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        logIn(QStringLiteral("qoj"));
        QCOMPARE(dlg().shown.constLast().text, paper::resumedFromFolderText());
        QCOMPARE(resumeAtNotice(), QStringLiteral("58:30"));
        QVERIFY(deskIsOpen());
        QCOMPARE(state().PaperNO, qint16(8));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), work);

        restart(); // a second crash, then a new draw
        const qsizetype before = dlg().shown.size();
        logIn(QString());
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        drawFixed(3);
        QCOMPARE(dlg().shown.size(), before + 2); // the set number, then where the old work went
        const QString message = dlg().shown.constLast().text;
        QVERIFY2(message.startsWith(QStringLiteral("考生文件夹中有上次考试未保存的文件")), qPrintable(message));
        const QString kept = message.section(QLatin1Char('\n'), 1);
        QCOMPARE(TestEnv::readFile(kept + QStringLiteral("/BLANK1.C")), work);
        QVERIFY(kept.startsWith(QDir::toNativeSeparators(m_env->appDir() + QStringLiteral("/Backup/"))));
        // The new paper has the hand-out files again.
        QVERIFY(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")) != work);
    }

    // "qoj" with nothing saved says so and the login stays; the notice goes back to the login with Esc and its
    // close box.
    void noDeadEnds()
    {
        prepareMachine();
        TestEnv::writeFile(kExaminee + QStringLiteral("\\OLD.C"), "an earlier paper, never saved");
        startProgram();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        logIn(QStringLiteral("qoj"));
        QCOMPARE(dlg().shown.constLast().text, paper::noSavedExamText());
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());

        shownWindow<paper::ui::frmLogin>()->txtPassword->clear();
        QTest::mouseClick(shownWindow<paper::ui::frmLogin>()->cmdOK, Qt::LeftButton);
        flushDeletes();
        paper::ui::frmSplashNote *note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        QVERIFY(note->hasCloseBox());
        QTest::keyClick(note, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(!shownWindow<paper::ui::frmSplashNote>());
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        logIn(QString());
        note = shownWindow<paper::ui::frmSplashNote>();
        QVERIFY(note);
        note->close();
        flushDeletes();
        QVERIFY(shownWindow<paper::ui::frmLogin>());
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\OLD.C")), QByteArray("an earlier paper, never saved"));
        QCOMPARE(m_ended, 0);
    }

    // Logout or shutdown during the exam: the exam is saved with its remaining time and the main window closes.
    void sessionEndSaves()
    {
        prepareMachine();
        startProgram();
        logIn(QString(), false);
        drawFixed(8);
        tick(30);
        platform::ui::onSessionEnd([this] {
            m_session->saveForSessionEnd();
            platform::ui::endProgram();
        });
        QPointer<desk::ui::frmMain> main = deskMain();
        QPointer<desk::ui::frmSuspend> bar = deskBar();
        QVERIFY(bar);
        bar->tmrTest->start(); // running, as in a real exam (the test ticks by hand)
        platform::ui::endSessionNow();
        QCOMPARE(m_ended, 1);
        QVERIFY(bar && !bar->tmrTest->isActive()); // the clock stopped before the save took its time
        QCOMPARE(app("MyTestTime"), QByteArray("\"00:59:30\"\r\n"));
        QCOMPARE(app("MyNumberT"), QByteArray("8\r\n"));
        QVERIFY(startup::FolderExists(kExaminee));
        QVERIFY(platform::ui::sessionEnding());
        main->close(); // the system's close goes through now
        QVERIFY(!main->isVisible());
        flushDeletes();
    }

    // A full disk: no leaving flow deletes the examinee folder after a save that failed, each one says so, and the
    // graded hand-in says it could not record the hand-in instead of showing a score.
    void fullDiskKeepsTheWork()
    {
        // The application folder (bank, unpack folder, saved exam, status file) on a small disk of its own.
        SmallDisk disk(m_env->appDir(), 4 * 1024 * 1024);
        REQUIRE_OR_SKIP(disk.mounted(), "a tmpfs cannot be mounted here (needs root)");
        prepareMachine();
        startProgram();
        logIn(QString(), false);
        drawFixed(8);
        const QByteArray work = dosText(QStringLiteral("/* 满盘时的答案 */\n") + QString(20000, QLatin1Char('x')));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), work);
        tick(15); // the exam in progress is recorded at 00:59:45
        const auto lastBox = [this] { return dlg().shown.constLast().text; };

        // Hand-in without the score: the save does not fit; the folder stays and the candidate is told.
        disk.fill();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        handInWithoutScore();
        QVERIFY2(lastBox().startsWith(QStringLiteral("考试没有完整保存")), qPrintable(lastBox()));
        QVERIFY(lastBox().contains(TestEnv::host(kExaminee)));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), work);

        // Space again; the next start resumes the work as it is.
        disk.release();
        restart();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        logIn(QStringLiteral("qoj"));
        QCOMPARE(resumeAtNotice(), QStringLiteral("59:45"));
        QVERIFY(deskIsOpen());
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), work);

        // Graded hand-in on a full disk: the status file cannot be written; no score, the bar stays.
        disk.fill();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Yes);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        clickPanelPastCheck(3);
        flushDeletes();
        QVERIFY2(lastBox().startsWith(QStringLiteral("交卷未完成")), qPrintable(lastBox()));
        QVERIFY(deskBar() && deskBar()->isVisible());
        QVERIFY(!shownWindow<review::ui::frmGrade>());

        // With space it grades; then the disk fills while the results are read: leaving them says the save failed.
        disk.release();
        handInWithScore();
        disk.fill();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(buttonOf(shownWindow<review::ui::frmGrade>(), "cmdExit"), Qt::LeftButton);
        flushDeletes();
        QVERIFY2(lastBox().startsWith(QStringLiteral("考试没有完整保存")), qPrintable(lastBox()));
        QVERIFY(shownWindow<paper::ui::frmLogin>());

        // The login's cancel cannot save either: the folder stays, the candidate is told, the program ends. (Leaving
        // the results removed the unpacked paper, whose space is taken up again first.)
        disk.fill();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(shownWindow<paper::ui::frmLogin>()->cmdCancel, Qt::LeftButton);
        QVERIFY2(lastBox().contains(QStringLiteral("已保留")), qPrintable(lastBox()));
        QCOMPARE(m_ended, 1);
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), work);
        takeDownWindows(Takedown::Delete);
    }
};

QTEST_MAIN(WholeExamTest)
#include "tst_wholeexam.moc"
