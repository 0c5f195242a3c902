#pragma once

#include "grading/ScoringFile.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport
{

/// A question set whose files lie in folder (a Windows path): tm.txt, px.txt, dfd.txt and, below da\, the answer
/// files named in answers.
inline std::shared_ptr<zelt::paper::ClsSet> questionSet(const QString &folder, const QStringList &answers)
{
    auto builder = std::make_shared<zelt::paper::BuildSet>();
    builder->setTestTM(folder + QStringLiteral("\\tm.txt"));
    builder->setTestPX(folder + QStringLiteral("\\px.txt"));
    builder->setTestDFD(folder + QStringLiteral("\\dfd.txt"));
    QStringList paths;
    for (const QString &a : answers) {
        paths.append(folder + QStringLiteral("\\da\\") + a);
    }
    builder->setTestDA(paths);
    auto set = std::make_shared<zelt::paper::ClsSet>();
    set->BuildSets(builder);
    return set;
}

/// Which points a fixture's record earned when, as in most fixtures, each missed point has an error text.
inline QList<bool> earnedWhereNoError(const QStringList &errors)
{
    QList<bool> earned;
    for (const QString &e : errors) {
        earned.append(e.isEmpty());
    }
    return earned;
}

/// The score record of a graded question as the hand-in fills it: question number ("1"-"3"), its full marks and
/// marks earned, the error text per point (a point without one was earned), the candidate's and the correct lines,
/// and the set it shows (none by default).
inline std::shared_ptr<zelt::grading::TcScoreClss>
scoreRecord(const QString &number, int full, int score, const QStringList &errors, const QStringList &answers = {},
            const QStringList &keys = {}, const std::shared_ptr<zelt::paper::ClsSet> &set = nullptr)
{
    auto r = std::make_shared<zelt::grading::TcScoreClss>();
    r->setErrorStr(errors);
    r->setPointEarned(earnedWhereNoError(errors));
    r->setFullScore(100);
    r->setPrsFullScore(full);
    r->setPrsScore(score);
    r->setPrgNumber(number);
    r->setOriError(answers);
    r->setPrgDa(keys);
    if (set) {
        r->BuildSets(set);
    }
    return r;
}

/// A scoring point of a fill-in or correction question: rule kind, candidate file, marks, marker, expected
/// content, error text.
inline QStringList linePoint(const QString &kind, const QString &file, const QString &marks, const QString &marker,
                             const QString &expected, const QString &error)
{
    return {kind, file, marks, marker, expected, error};
}

/// A scoring point of the design question: result file, marks, expected texts, error text.
inline QStringList progPoint(const QString &file, const QString &marks, const QString &expected, const QString &error)
{
    return {file, marks, expected, error};
}

/// The text of a scoring-point file with these records (an empty record last makes a trailing separator).
inline QString scoringText(const QList<QStringList> &records)
{
    return zelt::grading::scoring::ScoringFile::compose(records);
}

} // namespace testsupport
