#pragma once

// A small drawn paper for the exam-desk tests: three question sets in a host folder, the candidate's files in the
// examinee folder, a clock and the candidate's data in the exam state.

#include "Clock.h"
#include "TestEnv.h"

#include "paper/QuestionSet.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <QFileInfo>
#include <memory>

namespace deskfixture
{

inline void writeGbk(const QString &path, const QString &text)
{
    TestEnv::writeFile(path, zelt::platform::gbk::encode(text));
}

inline std::shared_ptr<zelt::paper::ClsSet> makeSet(const QString &folder, const QString &answerFile)
{
    auto builder = std::make_shared<zelt::paper::BuildSet>();
    builder->setTestTM(folder + QStringLiteral("/tm.txt"));
    builder->setTestDFD(folder + QStringLiteral("/dfd.txt"));
    builder->setTestPX(folder + QStringLiteral("/px.txt"));
    builder->setTestDA(QStringList{folder + QLatin1Char('/') + answerFile});
    auto set = std::make_shared<zelt::paper::ClsSet>();
    set->BuildSets(builder);
    return set;
}

/// The question texts of the paper, as the main window shows them.
inline QString questionText(const QString &section)
{
    return QStringLiteral("第%1题 %2\n请在下划线处填入正确的内容。\n不得增行或删行。").arg(section, section);
}

/// Writes the paper under setRoot (host folder) and the candidate's files into the examinee folder (the blank
/// question earns 10 of 30, the modi question 30 of 30, the prog question 40 of 40), and sets in g: the question
/// sets, a clock at time (a fresh one when empty), the candidate, set number (PaperNO) 3, ResFolder.
inline void writePaper(zelt::startup::ExamState &g, const QString &setRoot, const QString &time = QString())
{
    using namespace zelt;
    const QString blank = setRoot + QStringLiteral("/blank");
    const QString modi = setRoot + QStringLiteral("/modi");
    const QString prog = setRoot + QStringLiteral("/prog");
    for (const QString &s : {blank, modi, prog}) {
        writeGbk(s + QStringLiteral("/tm.txt"), questionText(QFileInfo(s).fileName()));
        writeGbk(s + QStringLiteral("/px.txt"), QStringLiteral("解析"));
    }
    const QString found = QStringLiteral("/**********found**********/\r\n");
    writeGbk(blank + QStringLiteral("/dfd.txt"), QStringLiteral("2@@@BLANK1.C@@@10@@@found@@@a=1;@@@第1处填空错误###"
                                                                "2@@@BLANK1.C@@@10@@@found@@@b=2;@@@第2处填空错误###"
                                                                "2@@@BLANK1.C@@@10@@@found@@@c=3;@@@第3处填空错误"));
    writeGbk(blank + QStringLiteral("/BLANK1.C"), found + "a=1;\r\n" + found + "b=2;\r\n" + found + "c=3;\r\n");
    writeGbk(modi + QStringLiteral("/dfd.txt"), QStringLiteral("1@@@MODI1.C@@@30@@@found@@@x=0;@@@修改错误"));
    writeGbk(modi + QStringLiteral("/MODI1.C"), found + "x=0;\r\n");
    writeGbk(prog + QStringLiteral("/dfd.txt"), QStringLiteral("out.dat@@@40@@@sum=15@@@和不正确"));

    writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C"),
             found + "a=1;\r\n" + found + "b=0;\r\n" + found + "c=0;\r\n");
    writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\MODI1.C"), found + "x=0;\r\n");
    writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\out.dat"), QStringLiteral("sum=15\r\n"));

    g.BlankSet = makeSet(blank, QStringLiteral("BLANK1.C"));
    g.ModiSet = makeSet(modi, QStringLiteral("MODI1.C"));
    g.ProgSet = makeSet(prog, QStringLiteral("PROG1.C"));
    testsupport::setClock(g, time);
    g.TestNumber = QStringLiteral("2401000123");
    g.TestName = QStringLiteral("张三");
    g.PaperNO = 3;
    g.ResFolder = platform::paths::appDir() + QStringLiteral("\\Resource");
    TestEnv::writeFile(g.ResFolder + QStringLiteral("\\keep"), QByteArray());
}

} // namespace deskfixture
