/*
 * Builds the reference-answer folder under the examinee folder. The folder is wiped and recreated,
 * then each question's answer files are copied into it under their bare file names. Any exception
 * from these file steps ends the copy as Stopped, and files copied before it stay in place.
 */
#include "review/ReferenceAnswers.h"

#include "paper/QuestionSet.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"
#include "startup/Public.h"
#include "startup/Questions.h"

#include <exception>

namespace zelt::review
{

namespace
{

// The file name at the end of a Windows path, if it is a plain name that stays inside a folder.
QString plainFileName(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    // Forward slashes and "." are refused, as well as whatever isContainedRelative rejects; the
    // throw reaches BuildAnswers, which turns it into Stopped.
    if (!platform::paths::isContainedRelative(name) || name.contains(QLatin1Char('/')) || name == QLatin1String(".")) {
        throw platform::Failure(platform::errors::pathNotFound());
    }
    return name;
}

} // namespace

QString AnswerFolder(const QString &examineeFolder)
{
    return platform::paths::join(examineeFolder, QStringLiteral("参考答案"));
}

QString AnswersMessage(const QString &folder)
{
    const QString host = platform::paths::hostFolderLine(folder);
    return QStringLiteral("试题答案存放在 ") + folder + QStringLiteral(" 目录下") +
           (host.isEmpty() ? QString() : QStringLiteral("\n") + host);
}

AnswersOutcome BuildAnswers(const startup::ExamState &state, const QString &examineeFolder)
{
    if (examineeFolder.trimmed().isEmpty()) {
        return AnswersOutcome::Refused;
    }
    const QString folder = AnswerFolder(examineeFolder);
    try {
        if (startup::NameExists(folder)) {
            startup::DeleteFolderTree(folder);
        }
        startup::CreateFolder(folder);
        for (const startup::QuestionInfo &q : startup::questions()) {
            const std::shared_ptr<paper::ClsSet> set = state.*(q.set);
            platform::requireObject(set != nullptr);
            const qint16 last = set->TestDACnt();
            const QStringList answerFiles = set->TestDA();
            // TestDACnt is used as the last index, not as a count: a value of 2 copies entries 0,
            // 1 and 2.
            for (qint16 i = 0; i <= last; ++i) {
                const QString &from = answerFiles.at(i);
                startup::CopyFile(from, platform::paths::join(folder, plainFileName(from)));
            }
        }
    } catch (const std::exception &) {
        return AnswersOutcome::Stopped;
    }
    return AnswersOutcome::Copied;
}

} // namespace zelt::review
