#pragma once

#include "history/HistoryRecords.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelt::history::ui
{

/// The notebook of missed points (错题本): every missed scoring point grouped by set and question, the points still
/// to learn first (at each level before those all mastered), with the error text, the candidate's line and the
/// correct line side by side; points earned since are marked "已掌握" and can be hidden. For the selected question it
/// offers its explanation ("查看评析") and practice ("再练此题").
class FrmNotebook : public QWidget
{
    Q_OBJECT
  public:
    /// What the session does for a question of a set; empty when it offers nothing.
    using QuestionAction = std::function<void(int set, int question)>;

    /// A button whose action is empty stays disabled and says so in its tooltip.
    explicit FrmNotebook(QList<history::NotebookEntry> entries, QuestionAction explain = {},
                         QuestionAction practise = {}, QWidget *parent = nullptr);

    /// The set and question of the selected row (a question or one of its points); none for a set row or nothing.
    std::optional<std::pair<int, int>> selectedQuestion() const;

    QStackedWidget *stkContent; ///< the tree, or the note that there is nothing yet
    QLabel *labEmpty;
    QTreeWidget *treEntries;
    QLabel *labSummary;
    QCheckBox *chkHideMastered;
    QPlainTextEdit *txtError;
    QPlainTextEdit *txtAnswer;
    QPlainTextEdit *txtKey;
    QPushButton *cmdExplain;
    QPushButton *cmdPractise;
    QPushButton *cmdClose;

  Q_SIGNALS:
    /// "查看评析" for the selected question.
    void explanationRequested(int set, int question);
    /// "再练此题" for the selected question.
    void practiceRequested(int set, int question);

  private:
    void fillTree();
    void applyHideMastered();
    void selectionChanged();

    QList<history::NotebookEntry> m_entries;
    bool m_canExplain;
    bool m_canPractise;
};

} // namespace zelt::history::ui
