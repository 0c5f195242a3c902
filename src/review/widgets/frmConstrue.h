#pragma once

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

/// The explanation window: the question text and the explanation of the question on the results window's page
/// (the record in the state's gScoreView), with a line naming the question type. Opened modal; "返  回" closes it.
class frmConstrue : public QDialog
{
    Q_OBJECT

  public:
    explicit frmConstrue(ExamState &state, QWidget *parent = nullptr);

    /// The window's caption as designed, before the set number is added.
    static QString designCaption();

  private:
    void Form_Load();

    ExamState &m_state;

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
