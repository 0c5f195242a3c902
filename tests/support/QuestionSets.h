#pragma once

#include "paper/QuestionSet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport
{

/// A question set whose files lie in folder (a Windows path): tm.txt, px.txt, dfd.txt and, below da\, the answer
/// files named in answers.
inline std::shared_ptr<zelt::ClsSet> questionSet(const QString &folder, const QStringList &answers)
{
    auto builder = std::make_shared<zelt::BuildSet>();
    builder->setTestTM(folder + QStringLiteral("\\tm.txt"));
    builder->setTestPX(folder + QStringLiteral("\\px.txt"));
    builder->setTestDFD(folder + QStringLiteral("\\dfd.txt"));
    QStringList paths;
    for (const QString &a : answers) {
        paths.append(folder + QStringLiteral("\\da\\") + a);
    }
    builder->setTestDA(paths);
    auto set = std::make_shared<zelt::ClsSet>();
    set->BuildSets(builder);
    return set;
}

} // namespace testsupport
