#include "review/widgets/frmConstrue.h"

#include "desk/Site.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Twips.h"
#include "review/Results.h"
#include "review/widgets/ReadingPane.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace zelt::ui
{

QString frmConstrue::designCaption()
{
    return QStringLiteral("试题评析(") + site::host() + QLatin1Char(')');
}

frmConstrue::frmConstrue(ExamState &state, QWidget *parent) : frmConstrue(review::ViewedConstrue(state), parent) {}

frmConstrue::frmConstrue(const review::ConstrueView &view, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConstrue"));
    setModal(true);
    setWindowTitle(designCaption());
    setFixedSize(twips(9540), twips(7065));
    setStyleSheet(frameStyleSheet());
    setSizeGripEnabled(false);

    fraSubjectNo = new QGroupBox(QStringLiteral("考题"), this);
    fraSubjectNo->setObjectName(QStringLiteral("fraSubjectNo"));
    place(fraSubjectNo, 120, 0, 9255, 615);
    Label1 = new QLabel(fraSubjectNo);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 240, 240, 5415, 255);
    Label1->resize(Label1->width(), qMax(Label1->height(), Label1->fontMetrics().height()));
    cmdPrevious = new QPushButton(QStringLiteral("上一题"), fraSubjectNo);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    place(cmdPrevious, 6360, 180, 1335, 375);
    cmdNext = new QPushButton(QStringLiteral("下一题"), fraSubjectNo);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    place(cmdNext, 7800, 180, 1335, 375);
    // The question is changed in the results window; these two stay greyed out. Both lie wholly inside the frame.
    for (QPushButton *b : {cmdPrevious, cmdNext}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
    }

    fraTitle = new QGroupBox(QStringLiteral("题面内容"), this);
    fraTitle->setObjectName(QStringLiteral("fraTitle"));
    place(fraTitle, 120, 720, 9255, 2775);
    RichTM = readingBox(fraTitle, "RichTM", 120, 240, 9015, 2415);

    fraConstrue = new QGroupBox(QStringLiteral("试题评析"), this);
    fraConstrue->setObjectName(QStringLiteral("fraConstrue"));
    place(fraConstrue, 120, 3600, 9255, 2895);
    RichPX = readingBox(fraConstrue, "RichPX", 120, 240, 9015, 2535);

    cmdCancel = new QPushButton(QStringLiteral("返  回"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    place(cmdCancel, 8040, 6600, 1335, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    // The candidate starts on the way back; the texts are read with the mouse and scroll bars.
    cmdCancel->setDefault(true);
    cmdCancel->setFocus();

    Form_Load(view);
}

void frmConstrue::Form_Load(const review::ConstrueView &view)
{
    setWindowTitle(review::CaptionWithSet(windowTitle(), view.set));
    if (const std::optional<QString> line = review::ConstrueTypeLine(view.prgNumber)) {
        Label1->setText(*line);
    }
    showForReading(RichTM, view.questionText);
    showForReading(RichPX, view.explanation);
}

} // namespace zelt::ui
