#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zelt::desk::ui
{

/// The syllabus of the exam in a resizable window; the text box follows the window's size.
class FrmDes : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmDes(QWidget *parent = nullptr);

    /// The syllabus text shipped with the program.
    static QString syllabusText();

    QPlainTextEdit *Text1 = nullptr;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void Form_Resize();
};

} // namespace zelt::desk::ui
