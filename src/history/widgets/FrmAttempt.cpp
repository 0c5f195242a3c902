/*
 * Shows one recorded attempt, read-only: a summary label, a tree with a row per graded question
 * and its scoring points below, and three text boxes for the selected point. Points are grouped
 * under their question number in the order given. Point rows carry pointRole and earnedRole data,
 * so both the initial choice of the first missed point and selectionChanged() can tell them apart
 * from question rows. selectionChanged() copies the selected point's error, answer and key into
 * the boxes and empties them for a question row or for no selection.
 */
#include "history/widgets/FrmAttempt.h"

#include "history/HistoryTable.h"
#include "history/widgets/PointDetails.h"
#include "platform/widgets/Placement.h"
#include "startup/Questions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace zelt::history::ui
{

namespace
{

// The order matches the header labels; ColumnCount comes last and so equals the number of columns,
// six.
enum Column { ColWhat, ColMarks, ColResult, ColError, ColAnswer, ColKey, ColumnCount };

// Question rows never get this role, so data() returns an invalid QVariant, whose toBool() is
// false.
constexpr int pointRole = Qt::UserRole;      // set on the rows of scoring points
constexpr int earnedRole = Qt::UserRole + 1; // whether that point was earned

QString marksText(const std::optional<qint16> &marks)
{
    // A question with no stored marks shows "未评分" rather than 0.
    return marks ? QStringLiteral("%1 分").arg(*marks) : QStringLiteral("未评分");
}

// The marks of question 1..3 in the hand-in whose points are shown: the latest one when the store said which.
std::optional<qint16> shownMarks(const history::ExamRecord &e, int question)
{
    // A valid latestHandedIn means the store recorded a latest hand-in; otherwise the first
    // hand-in's marks are all there is. Any question number other than 1 or 2 reads the design
    // question's marks.
    const bool latest = e.latestHandedIn.isValid();
    switch (question) {
    case 1:
        return latest ? e.latestBlank : e.blank;
    case 2:
        return latest ? e.latestModi : e.modi;
    default:
        return latest ? e.latestProg : e.prog;
    }
}

// Totals and time are shown only for exams. For an exam handed in three times, the extra line says
// "共交卷3次". A missing total shows "—".
QString summaryText(const history::ExamRecord &e)
{
    const QString when = QStringLiteral("yyyy-MM-dd HH:mm");
    QString text = QStringLiteral("第%1套　%2　%3　%4 %5")
                       .arg(e.set)
                       .arg(e.mode == history::Mode::Exam ? QStringLiteral("考试") : QStringLiteral("练习"),
                            e.handedIn.toString(when), e.ticket, e.name);
    if (e.mode == history::Mode::Exam) {
        text +=
            QStringLiteral("\n总分：%1　用时：%2")
                .arg(e.total ? QString::number(*e.total) : QStringLiteral("—"), history::timeUsedText(e.secondsUsed));
        if (e.handIns > 1) {
            text +=
                QStringLiteral("\n这份试卷共交卷%1次，总分为第一次交卷的成绩；以下是最近一次交卷（%2）的得分，总分%3。")
                    .arg(e.handIns)
                    .arg(e.latestHandedIn.toString(when),
                         e.latestTotal ? QString::number(*e.latestTotal) : QStringLiteral("—"));
        }
    }
    return text;
}

} // namespace

FrmAttempt::FrmAttempt(history::ExamRecord exam, QList<history::PointRecord> points, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmAttempt"));
    // The window deletes itself when closed, so its opener need not keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("成绩记录 - 第%1套 %2")
                       .arg(exam.set)
                       .arg(exam.handedIn.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));

    labSummary = new QLabel(summaryText(exam), this);
    labSummary->setObjectName(QStringLiteral("labSummary"));
    labSummary->setWordWrap(true);
    labSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    trePoints = new QTreeWidget(this);
    trePoints->setObjectName(QStringLiteral("trePoints"));
    trePoints->setColumnCount(ColumnCount);
    trePoints->setHeaderLabels({QStringLiteral("题目 / 得分点"), QStringLiteral("得分"), QStringLiteral("结果"),
                                QStringLiteral("错误信息"), QStringLiteral("你的答案"), QStringLiteral("正确答案")});
    trePoints->setAlternatingRowColors(true);
    trePoints->setUniformRowHeights(true);
    trePoints->header()->setStretchLastSection(false);
    // The three text columns stretch to share the free width and the others fit their contents;
    // with the last section not stretching, the key column gets no more than the other two text
    // columns.
    for (int c = 0; c < ColumnCount; ++c) {
        const bool text = c == ColError || c == ColAnswer || c == ColKey;
        trePoints->header()->setSectionResizeMode(c, text ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }

    // Each graded question, with its points in order; a question graded without points says so.
    const QFont code = codeFont();
    const QColor missedColor(0xb3, 0x26, 0x1e);
    // Question numbers run 1..questions().size() and are matched against each point's question.
    for (int q = 1; q <= static_cast<int>(startup::questions().size()); ++q) {
        const std::optional<qint16> marks = shownMarks(exam, q);
        QList<history::PointRecord> ofQuestion;
        for (const history::PointRecord &p : points) {
            if (p.question == q) {
                ofQuestion.append(p);
            }
        }
        // A question with neither marks nor points was not part of this attempt, so it gets no
        // row.
        if (!marks && ofQuestion.isEmpty()) {
            continue; // not graded in this attempt
        }
        auto *questionItem = new QTreeWidgetItem(trePoints, {questionTitle(q), marksText(marks)});
        questionItem->setTextAlignment(ColMarks, Qt::AlignCenter);
        if (ofQuestion.isEmpty()) {
            questionItem->setText(ColError, QStringLiteral("没有记录得分点"));
        }
        for (const history::PointRecord &p : ofQuestion) {
            auto *item = new QTreeWidgetItem(questionItem);
            // Points are numbered from 0 in the record and shown from 1: point 0 reads "得分点 1".
            item->setText(ColWhat, QStringLiteral("得分点 %1").arg(p.point + 1));
            item->setText(ColMarks, QString::number(p.marks));
            item->setText(ColResult, p.earned ? QStringLiteral("得分") : QStringLiteral("失分"));
            item->setText(ColError, p.error);
            item->setText(ColAnswer, p.answer);
            item->setText(ColKey, p.key);
            item->setTextAlignment(ColMarks, Qt::AlignCenter);
            item->setFont(ColAnswer, code);
            item->setFont(ColKey, code);
            // The tooltips show texts that the column width cuts off.
            for (int c : {ColError, ColAnswer, ColKey}) {
                item->setToolTip(c, item->text(c));
            }
            if (!p.earned) {
                item->setForeground(ColResult, missedColor);
            }
            // Set only on point rows, so the search for the first missed point and
            // selectionChanged() skip question rows.
            item->setData(ColWhat, pointRole, true);
            item->setData(ColWhat, earnedRole, p.earned);
        }
    }
    trePoints->expandAll();

    txtError = detailBox(this, "txtError", false);
    txtAnswer = detailBox(this, "txtAnswer", true);
    txtKey = detailBox(this, "txtKey", true);
    auto *details = new QGridLayout;
    details->addWidget(new QLabel(QStringLiteral("错误信息"), this), 0, 0);
    details->addWidget(new QLabel(QStringLiteral("你的答案"), this), 0, 1);
    details->addWidget(new QLabel(QStringLiteral("正确答案"), this), 0, 2);
    details->addWidget(txtError, 1, 0);
    details->addWidget(txtAnswer, 1, 1);
    details->addWidget(txtKey, 1, 2);

    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Connected before the first missed point is selected, so that selection fills the boxes.
    connect(trePoints, &QTreeWidget::itemSelectionChanged, this, &FrmAttempt::selectionChanged);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labSummary);
    layout->addWidget(trePoints, 1);
    layout->addLayout(details);
    layout->addLayout(buttons);

    // The first missed point is selected, so its lines show below at once.
    for (QTreeWidgetItemIterator it(trePoints); *it; ++it) {
        // The iterator walks the rows depth-first in display order, so this finds the first missed
        // point of the lowest-numbered question.
        if ((*it)->data(ColWhat, pointRole).toBool() && !(*it)->data(ColWhat, earnedRole).toBool()) {
            trePoints->setCurrentItem(*it);
            break;
        }
    }
    // Called directly so the boxes are set, and left empty, when no point was missed and nothing
    // got selected.
    selectionChanged();

    resize(900, 560);
    platform::ui::placeWindow(this);
}

void FrmAttempt::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = trePoints->selectedItems();
    // Only the first selected item is used.
    const QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    const bool isPoint = item && item->data(ColWhat, pointRole).toBool();
    txtError->setPlainText(isPoint ? item->text(ColError) : QString());
    txtAnswer->setPlainText(isPoint ? item->text(ColAnswer) : QString());
    txtKey->setPlainText(isPoint ? item->text(ColKey) : QString());
}

} // namespace zelt::history::ui
