/*
 * Builds the 错题本 window from a list of notebook entries: a three-level tree of set, question and
 * scoring point, with three text boxes below that show the selected point's error, answer and key.
 * The constructor lays out the widgets, routes the two action buttons through the
 * explanationRequested and practiceRequested signals to the given actions, fills the tree, selects
 * the first point still to learn and refreshes the buttons and boxes. fillTree sorts the entries
 * and builds the items, then applyHideMastered hides rows and counts points. selectedQuestion and
 * selectionChanged read back the roles stored in each row's first column.
 */
#include "history/widgets/FrmNotebook.h"

#include "history/widgets/EmptyNote.h"
#include "history/widgets/PointDetails.h"
#include "platform/widgets/Placement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace zelt::history::ui
{

namespace
{

// Columns of the tree.
enum Column { ColWhat, ColError, ColAnswer, ColKey, ColTimes, ColState, ColumnCount };

// What a row stands for, kept in its first column.
constexpr int setRole = Qt::UserRole;
// Set rows carry only setRole, question rows add questionRole, and point rows carry all three, so
// the code tells the kinds of row apart by which roles hold a valid value.
constexpr int questionRole = Qt::UserRole + 1;
constexpr int masteredRole = Qt::UserRole + 2;

} // namespace

// Whether each action is non-empty is recorded before the actions are moved into their
// connections, since the buttons' enabled state depends on it later.
FrmNotebook::FrmNotebook(QList<history::NotebookEntry> entries, QuestionAction explain, QuestionAction practise,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), m_entries(std::move(entries)), m_canExplain(static_cast<bool>(explain)),
      m_canPractise(static_cast<bool>(practise))
{
    setObjectName(QStringLiteral("FrmNotebook"));
    // The window frees itself when closed, so cmdClose also ends its lifetime.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("错题本"));

    stkContent = new QStackedWidget(this);
    stkContent->setObjectName(QStringLiteral("stkContent"));
    labEmpty = emptyNote(QStringLiteral("错题本是空的。评分时没有得分的得分点会记录在这里。"), stkContent);

    auto *page = new QWidget(stkContent);
    treEntries = new QTreeWidget(page);
    treEntries->setObjectName(QStringLiteral("treEntries"));
    treEntries->setColumnCount(ColumnCount);
    treEntries->setHeaderLabels({QStringLiteral("套题 / 题目 / 得分点"), QStringLiteral("错误信息"),
                                 QStringLiteral("你的答案"), QStringLiteral("正确答案"), QStringLiteral("错过次数"),
                                 QStringLiteral("状态")});
    treEntries->setAlternatingRowColors(true);
    treEntries->setUniformRowHeights(true);
    // The texts share the width; the other columns are as wide as their contents.
    treEntries->header()->setStretchLastSection(false);
    // Only the error, answer and key columns stretch; the name, count and state columns take their
    // contents' width.
    for (int c = 0; c < ColumnCount; ++c) {
        const bool text = c == ColError || c == ColAnswer || c == ColKey;
        treEntries->header()->setSectionResizeMode(c, text ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }

    labSummary = new QLabel(page);
    labSummary->setObjectName(QStringLiteral("labSummary"));
    chkHideMastered = new QCheckBox(QStringLiteral("隐藏已掌握"), page);
    chkHideMastered->setObjectName(QStringLiteral("chkHideMastered"));

    txtError = detailBox(page, "txtError", false);
    txtAnswer = detailBox(page, "txtAnswer", true);
    txtKey = detailBox(page, "txtKey", true);
    auto *details = new QGridLayout;
    details->addWidget(new QLabel(QStringLiteral("错误信息"), page), 0, 0);
    details->addWidget(new QLabel(QStringLiteral("你的答案"), page), 0, 1);
    details->addWidget(new QLabel(QStringLiteral("正确答案"), page), 0, 2);
    details->addWidget(txtError, 1, 0);
    details->addWidget(txtAnswer, 1, 1);
    details->addWidget(txtKey, 1, 2);

    auto *top = new QHBoxLayout;
    top->addWidget(labSummary, 1);
    top->addWidget(chkHideMastered);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(top);
    pageLayout->addWidget(treEntries, 1);
    pageLayout->addLayout(details);

    stkContent->addWidget(page);
    stkContent->addWidget(labEmpty);
    // The cast gives both branches of the conditional one pointer type; an empty entry list shows
    // only the note.
    stkContent->setCurrentWidget(m_entries.isEmpty() ? static_cast<QWidget *>(labEmpty) : page);

    cmdExplain = new QPushButton(QStringLiteral("查看评析"), this);
    cmdExplain->setObjectName(QStringLiteral("cmdExplain"));
    cmdPractise = new QPushButton(QStringLiteral("再练此题"), this);
    cmdPractise->setObjectName(QStringLiteral("cmdPractise"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Such a button is also kept disabled in selectionChanged, whatever is selected.
    if (!m_canExplain) {
        cmdExplain->setToolTip(QStringLiteral("此版本暂不能从错题本查看评析"));
    }
    if (!m_canPractise) {
        cmdPractise->setToolTip(QStringLiteral("此版本暂不能从错题本开始练习"));
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdExplain);
    buttons->addWidget(cmdPractise);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stkContent, 1);
    layout->addLayout(buttons);

    // The action runs on each emission; using this as the context ties the connection to the
    // window's lifetime.
    if (explain) {
        connect(this, &FrmNotebook::explanationRequested, this, std::move(explain));
    }
    if (practise) {
        connect(this, &FrmNotebook::practiceRequested, this, std::move(practise));
    }
    connect(cmdExplain, &QPushButton::clicked, this, [this] {
        // selectedQuestion gives nothing for a set row, a hidden row or an empty selection, so a
        // click then does nothing.
        if (const auto q = selectedQuestion()) {
            Q_EMIT explanationRequested(q->first, q->second);
        }
    });
    connect(cmdPractise, &QPushButton::clicked, this, [this] {
        if (const auto q = selectedQuestion()) {
            Q_EMIT practiceRequested(q->first, q->second);
        }
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(chkHideMastered, &QCheckBox::toggled, this, &FrmNotebook::applyHideMastered);
    connect(treEntries, &QTreeWidget::itemSelectionChanged, this, &FrmNotebook::selectionChanged);

    fillTree();
    // The first point still to learn is selected, so its lines show below at once.
    for (QTreeWidgetItemIterator it(treEntries); *it; ++it) {
        if ((*it)->childCount() == 0 && !(*it)->data(ColWhat, masteredRole).toBool()) {
            treEntries->setCurrentItem(*it);
            break;
        }
    }
    // Called directly because itemSelectionChanged does not fire when nothing was selected, and
    // the buttons and boxes still need their state.
    selectionChanged();

    resize(1000, 640);
    platform::ui::placeWindow(this);
}

void FrmNotebook::fillTree()
{
    // Points still to learn first: at each level (set, question, point) the ones with a point not yet mastered
    // come before those whose points are all mastered, each group in number order.
    QSet<int> openSets;
    // openSets and openQuestions hold every set and question with at least one point not yet
    // mastered.
    QSet<std::pair<int, int>> openQuestions;
    for (const history::NotebookEntry &e : m_entries) {
        if (!e.mastered) {
            openSets.insert(e.set);
            openQuestions.insert({e.set, e.question});
        }
    }
    const auto order = [&](const history::NotebookEntry &e) {
        // false sorts before true, so open groups come first. With set 1 fully mastered and set 2
        // holding one open point, set 1 gets (true, 1, …) and set 2 gets (false, 2, …), so set 2
        // is placed first. Within a question, unmastered points precede mastered ones, each in
        // point order.
        return std::tuple(!openSets.contains(e.set), e.set, !openQuestions.contains({e.set, e.question}), e.question,
                          e.mastered, e.point);
    };
    QList<history::NotebookEntry> sorted = m_entries;
    // A stable sort keeps entries with equal keys in their given order.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [&](const history::NotebookEntry &a, const history::NotebookEntry &b) { return order(a) < order(b); });
    const QFont code = codeFont();
    const QColor masteredColor(0x2e, 0x7d, 0x32);
    QTreeWidgetItem *setItem = nullptr;
    QTreeWidgetItem *questionItem = nullptr;
    for (const history::NotebookEntry &e : sorted) {
        // A new set row starts only when the set number changes. This relies on the sort keeping
        // each set contiguous: its open flag is the same for all of its entries.
        if (!setItem || setItem->data(ColWhat, setRole).toInt() != e.set) {
            setItem = new QTreeWidgetItem(treEntries, {QStringLiteral("第%1套").arg(e.set)});
            setItem->setData(ColWhat, setRole, e.set);
            setItem->setFirstColumnSpanned(true);
            setItem->setExpanded(true);
            // Resetting forces a new question row even when the next set begins with the same
            // question number as the last one.
            questionItem = nullptr;
        }
        if (!questionItem || questionItem->data(ColWhat, questionRole).toInt() != e.question) {
            questionItem = new QTreeWidgetItem(setItem, {questionTitle(e.question)});
            questionItem->setData(ColWhat, setRole, e.set);
            questionItem->setData(ColWhat, questionRole, e.question);
            questionItem->setFirstColumnSpanned(true);
            questionItem->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(questionItem);
        // Points are stored from 0 but shown from 1, so point 0 reads "得分点 1".
        item->setText(ColWhat, QStringLiteral("得分点 %1").arg(e.point + 1));
        item->setText(ColError, e.error);
        item->setText(ColAnswer, e.answer);
        item->setText(ColKey, e.key);
        item->setText(ColTimes, QString::number(e.timesMissed));
        item->setText(ColState, e.mastered ? QStringLiteral("已掌握") : QString());
        item->setTextAlignment(ColTimes, Qt::AlignCenter);
        item->setFont(ColAnswer, code);
        item->setFont(ColKey, code);
        for (int c : {ColError, ColAnswer, ColKey}) {
            // The stretched text columns may cut long lines off; the tooltip shows the whole text.
            item->setToolTip(c, item->text(c));
        }
        if (e.mastered) {
            item->setForeground(ColState, masteredColor);
        }
        item->setData(ColWhat, setRole, e.set);
        item->setData(ColWhat, questionRole, e.question);
        item->setData(ColWhat, masteredRole, e.mastered);
    }
    treEntries->expandAll();
    // Applies the checkbox's current state to the new rows and fills the summary.
    applyHideMastered();
}

void FrmNotebook::applyHideMastered()
{
    const bool hide = chkHideMastered->isChecked();
    int open = 0;
    int mastered = 0;
    for (int s = 0; s < treEntries->topLevelItemCount(); ++s) {
        QTreeWidgetItem *setItem = treEntries->topLevelItem(s);
        bool setShown = false;
        for (int q = 0; q < setItem->childCount(); ++q) {
            QTreeWidgetItem *questionItem = setItem->child(q);
            bool questionShown = false;
            for (int p = 0; p < questionItem->childCount(); ++p) {
                QTreeWidgetItem *item = questionItem->child(p);
                const bool isMastered = item->data(ColWhat, masteredRole).toBool();
                (isMastered ? mastered : open) += 1;
                item->setHidden(hide && isMastered);
                questionShown = questionShown || !item->isHidden();
            }
            // A question is hidden once all its points are hidden, and a set once all its
            // questions are. With the box checked, a question whose two points are both mastered
            // disappears, and so does its set if that was its only question.
            questionItem->setHidden(!questionShown);
            setShown = setShown || questionShown;
        }
        setItem->setHidden(!setShown);
    }
    labSummary->setText(QStringLiteral("未掌握的得分点：%1　已掌握：%2").arg(open).arg(mastered));
    // The selected row may have just been hidden; refreshing disables the buttons, because
    // selectedQuestion treats a hidden selection as none.
    selectionChanged();
}

std::optional<std::pair<int, int>> FrmNotebook::selectedQuestion() const
{
    const QList<QTreeWidgetItem *> selected = treEntries->selectedItems();
    // Only the first selected item counts.
    if (selected.isEmpty() || selected.first()->isHidden()) {
        return std::nullopt;
    }
    const QTreeWidgetItem *item = selected.first();
    const QVariant question = item->data(ColWhat, questionRole);
    // A set row has no questionRole, so it yields no question.
    if (!question.isValid()) {
        return std::nullopt;
    }
    return std::pair{item->data(ColWhat, setRole).toInt(), question.toInt()};
}

void FrmNotebook::selectionChanged()
{
    const bool hasQuestion = selectedQuestion().has_value();
    cmdExplain->setEnabled(m_canExplain && hasQuestion);
    cmdPractise->setEnabled(m_canPractise && hasQuestion);
    const QList<QTreeWidgetItem *> selected = treEntries->selectedItems();
    const QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    // A point row is a leaf that carries masteredRole; any other row, or no selection, clears all
    // three boxes.
    const bool isPoint = item && item->childCount() == 0 && item->data(ColWhat, masteredRole).isValid();
    txtError->setPlainText(isPoint ? item->text(ColError) : QString());
    txtAnswer->setPlainText(isPoint ? item->text(ColAnswer) : QString());
    txtKey->setPlainText(isPoint ? item->text(ColKey) : QString());
}

} // namespace zelt::history::ui
