#pragma once

#include "review/Results.h"

#include <QDialog>
#include <QList>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace zelt::review::ui
{

/// The explanation window: the question text and the explanation of a question, with a line naming the question
/// type and the set number in the caption. Opened modal; "返  回" closes it. Given several questions, "上一题" and
/// "下一题" move between them; with one they stay greyed out.
class frmConstrue : public QDialog
{
    Q_OBJECT

  public:
    /// The question of view alone (practice, the notebook).
    explicit frmConstrue(const review::ConstrueView &view, QWidget *parent = nullptr);
    /// The questions of views, starting on views[current] (the results window gives review::GradedConstrue()).
    frmConstrue(QList<review::ConstrueView> views, qsizetype current, QWidget *parent = nullptr);

    /// The window's caption as designed, before the set number is added.
    static QString designCaption();

  private:
    void Form_Load(const review::ConstrueView &view);
    void showQuestion(qsizetype index);

    QList<review::ConstrueView> m_views;
    qsizetype m_current = 0;

    QGroupBox *fraSubjectNo;
    QLabel *Label1;
    QPushButton *cmdPrevious;
    QPushButton *cmdNext;
    QGroupBox *fraTitle;
    QTextEdit *RichTM;
    QGroupBox *fraConstrue;
    QTextEdit *RichPX;
    QPushButton *cmdCancel;
};

} // namespace zelt::review::ui
