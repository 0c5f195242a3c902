#pragma once

#include "review/Results.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace zelt
{
struct ExamState;
}

namespace zelt::ui
{

/// The explanation window: the question text and the explanation of a question, with a line naming the question
/// type and the set number in the caption. Opened modal; "返  回" closes it.
class frmConstrue : public QDialog
{
    Q_OBJECT

  public:
    /// The question on the results window's page (the record in the state's gScoreView).
    explicit frmConstrue(ExamState &state, QWidget *parent = nullptr);
    /// The question of view (practice, the notebook).
    explicit frmConstrue(const review::ConstrueView &view, QWidget *parent = nullptr);

    /// The window's caption as designed, before the set number is added.
    static QString designCaption();

  private:
    void Form_Load(const review::ConstrueView &view);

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

} // namespace zelt::ui
