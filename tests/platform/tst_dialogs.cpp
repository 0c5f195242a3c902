/*
 * Checks the dialog layer: how NonInteractiveDialogs answers each button set, and what the global
 * dialogs() returns depending on what setDialogs installed. cleanup removes any installed dialogs
 * after every test, so a ScriptedDialogs from one test cannot answer boxes in the next.
 */
#include "platform/Dialogs.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zelt;
using Buttons = platform::Dialogs::Buttons;
using Answer = platform::Dialogs::Answer;

class TestDialogs : public QObject
{
    Q_OBJECT

  private slots:
    // Resets to the default so an installed fake does not outlive its test.
    void cleanup() { platform::setDialogs(nullptr); }

    // The command-line tool's answers: the first button, or the close box's answer once boxes are interrupted.
    void nonInteractiveAnswers_data()
    {
        // Enums go through int, so each row holds plain numbers that are cast back in the test.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("firstButton");
        QTest::addColumn<int>("closeBox");
        QTest::newRow("OK") << int(Buttons::Ok) << int(Answer::Ok) << int(Answer::Ok);
        QTest::newRow("OK/Cancel") << int(Buttons::OkCancel) << int(Answer::Ok) << int(Answer::Cancel);
        QTest::newRow("Yes/No") << int(Buttons::YesNo) << int(Answer::Yes) << int(Answer::No);
        QTest::newRow("Retry/Cancel") << int(Buttons::RetryCancel) << int(Answer::Retry) << int(Answer::Cancel);
        QTest::newRow("Yes/No/Cancel") << int(Buttons::YesNoCancel) << int(Answer::Yes) << int(Answer::Cancel);
    }
    void nonInteractiveAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, firstButton);
        QFETCH(int, closeBox);
        const auto b = static_cast<Buttons>(buttons);
        QStringList reported;
        // Answers every box with its first button and passes each box's report line to the lambda.
        platform::NonInteractiveDialogs first(platform::NonInteractiveDialogs::Answering::FirstButton,
                                              [&](const QString &line) { reported.append(line); });
        QCOMPARE(int(first.message(QStringLiteral("要交卷吗？"), QStringLiteral("提示"), b,
                                   platform::Dialogs::Icon::Question)),
                 firstButton);
        // An input box gets no answer, even though a default of "1" is offered.
        QCOMPARE(first.input(QStringLiteral("套号"), QStringLiteral("输入"), QStringLiteral("1")), std::nullopt);
        // Report lines take the form "message [title] text" and "input [title] prompt", in call
        // order.
        QCOMPARE(reported,
                 QStringList({QStringLiteral("message [提示] 要交卷吗？"), QStringLiteral("input [输入] 套号")}));
        // From here on, the same object answers like the close box: Cancel or No where there is
        // one, Ok otherwise.
        first.interruptOpenBoxes();
        QCOMPARE(int(first.message(QStringLiteral("x"), QString(), b, platform::Dialogs::Icon::None)), closeBox);

        // Built without a reporter, this object answers as the close box from its first box.
        platform::NonInteractiveDialogs closing(platform::NonInteractiveDialogs::Answering::CloseBox);
        QCOMPARE(int(closing.message(QStringLiteral("x"), QString(), b, platform::Dialogs::Icon::None)), closeBox);
        QCOMPARE(closing.input(QStringLiteral("x"), QString(), QStringLiteral("1")), std::nullopt);
    }

    // Nothing installed: no test fake answers; each box is refused as if closed, and a warning names it.
    void defaultIsNoFake()
    {
        platform::setDialogs(nullptr);
        QVERIFY(!dynamic_cast<platform::ScriptedDialogs *>(&platform::dialogs()));
        // Must be set before the call. The test fails unless a warning containing "no dialogs
        // installed" and the box text appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no dialogs installed.*要交卷吗？")));
        // Yes/No refused as if closed gives No.
        QCOMPARE(platform::dialogs().message(QStringLiteral("要交卷吗？"), QStringLiteral("提示"), Buttons::YesNo,
                                             platform::Dialogs::Icon::Question),
                 Answer::No);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no dialogs installed.*套号")));
        QCOMPARE(platform::dialogs().input(QStringLiteral("套号"), QStringLiteral("输入"), QStringLiteral("1")),
                 std::nullopt);

        // An installed one answers until it is taken away again.
        auto scripted = std::make_shared<platform::ScriptedDialogs>();
        // The queued answer is consumed by the next message box.
        scripted->queueAnswer(Answer::Yes);
        // dialogs() then answers through this shared object.
        platform::setDialogs(scripted);
        QCOMPARE(
            platform::dialogs().message(QStringLiteral("x"), QString(), Buttons::YesNo, platform::Dialogs::Icon::None),
            Answer::Yes);
        platform::setDialogs(nullptr);
        // Installing nullptr brings back the default, which is not the scripted fake.
        QVERIFY(!dynamic_cast<platform::ScriptedDialogs *>(&platform::dialogs()));
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
