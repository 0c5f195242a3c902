#include "history/HistoryCsv.h"

#include "startup/CsvField.h"
#include "startup/Questions.h"

#include <algorithm>

namespace zelt::history
{

namespace
{

QString marks(const std::optional<qint16> &m)
{
    return m ? QString::number(*m) : QString();
}

// Time used as H:MM:SS.
QString duration(int seconds)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

} // namespace

QByteArray examsCsv(const QList<ExamRecord> &exams)
{
    QStringList header{QStringLiteral("交卷时间"), QStringLiteral("准考证号"), QStringLiteral("姓名"),
                       QStringLiteral("套题")};
    for (const QuestionInfo &q : questions()) {
        header << q.TypeName();
    }
    header << QStringLiteral("总分") << QStringLiteral("用时") << QStringLiteral("方式");
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ExamRecord &e : exams) {
        const QStringList row{
            csvField(e.handedIn.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            csvField(e.ticket),
            csvField(e.name),
            QString::number(e.set),
            marks(e.blank),
            marks(e.modi),
            marks(e.prog),
            marks(e.total),
            duration(std::max(e.secondsUsed, 0)),
            e.mode == Mode::Practice ? QStringLiteral("专项练习") : QStringLiteral("考试"),
        };
        text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace zelt::history
