/*
 * Builds the modal explanation dialog and steps it through a list of explanation views. The
 * constructor lays out the widgets in twips, wires previous, next and return, and then shows one
 * entry of m_views. showQuestion checks an index, records it in m_current, enables each arrow only
 * where a question lies that way, and hands the view to Form_Load, which fills the caption, the
 * type line and both reading panes. The single-view constructor delegates with a one-item list
 * starting at 0, so both arrows stay disabled.
 */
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
#include <utility>

namespace zelt::review::ui
{

QString frmConstrue::designCaption()
{
    return QStringLiteral("试题评析(") + desk::site::host() + QLatin1Char(')');
}

frmConstrue::frmConstrue(const review::ConstrueView &view, QWidget *parent) : frmConstrue({view}, 0, parent) {}

frmConstrue::frmConstrue(QList<review::ConstrueView> views, qsizetype current, QWidget *parent)
    : QDialog(parent), m_views(std::move(views)), m_current(current)
{
    setObjectName(QStringLiteral("frmConstrue"));
    setModal(true);
    setWindowTitle(designCaption());
    setFixedSize(platform::ui::twips(9540), platform::ui::twips(7065));
    setStyleSheet(frameStyleSheet());
    setSizeGripEnabled(false);

    fraSubjectNo = new QGroupBox(QStringLiteral("考题"), this);
    fraSubjectNo->setObjectName(QStringLiteral("fraSubjectNo"));
    platform::ui::place(fraSubjectNo, 120, 0, 9255, 615);
    Label1 = new QLabel(fraSubjectNo);
    Label1->setObjectName(QStringLiteral("Label1"));
    platform::ui::place(Label1, 240, 240, 5415, 255);
    // The label is made at least one line of its font high so its text is not clipped when the
    // font is taller than the designed 255 twips.
    Label1->resize(Label1->width(), qMax(Label1->height(), Label1->fontMetrics().height()));
    cmdPrevious = new QPushButton(QStringLiteral("上一题"), fraSubjectNo);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    platform::ui::place(cmdPrevious, 6360, 180, 1335, 375);
    cmdNext = new QPushButton(QStringLiteral("下一题"), fraSubjectNo);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    platform::ui::place(cmdNext, 7800, 180, 1335, 375);
    // Both lie wholly inside the frame; they are enabled where there is a question to move to.
    for (QPushButton *b : {cmdPrevious, cmdNext}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
    }
    // The lambdas read m_current at click time, so each click moves one step from whichever
    // question is currently shown.
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showQuestion(m_current - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showQuestion(m_current + 1); });

    fraTitle = new QGroupBox(QStringLiteral("题面内容"), this);
    fraTitle->setObjectName(QStringLiteral("fraTitle"));
    platform::ui::place(fraTitle, 120, 720, 9255, 2775);
    RichTM = readingBox(fraTitle, "RichTM", 120, 240, 9015, 2415);

    fraConstrue = new QGroupBox(QStringLiteral("试题评析"), this);
    fraConstrue->setObjectName(QStringLiteral("fraConstrue"));
    platform::ui::place(fraConstrue, 120, 3600, 9255, 2895);
    RichPX = readingBox(fraConstrue, "RichPX", 120, 240, 9015, 2535);

    cmdCancel = new QPushButton(QStringLiteral("返  回"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    platform::ui::place(cmdCancel, 8040, 6600, 1335, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    // The candidate starts on the way back; the texts are read with the mouse and scroll bars.
    cmdCancel->setDefault(true);
    cmdCancel->setFocus();

    // An empty list gets one default view so there is always something to show; the start index is
    // then clamped, e.g. current 5 with 3 views shows index 2, and -1 shows index 0.
    if (m_views.isEmpty()) {
        m_views << review::ConstrueView{};
    }
    showQuestion(qBound<qsizetype>(0, m_current, m_views.size() - 1));
}

void frmConstrue::showQuestion(qsizetype index)
{
    // An out-of-range index leaves the window unchanged.
    if (index < 0 || index >= m_views.size()) {
        return;
    }
    m_current = index;
    cmdPrevious->setEnabled(index > 0);
    cmdNext->setEnabled(index + 1 < m_views.size());
    Form_Load(m_views.at(index));
}

void frmConstrue::Form_Load(const review::ConstrueView &view)
{
    // The caption is rebuilt from designCaption rather than from windowTitle, so moving between
    // questions replaces the set number instead of appending another one.
    setWindowTitle(review::CaptionWithSet(designCaption(), view.set));
    // Where no type line exists for prgNumber, the label is cleared so the previous question's
    // type does not linger.
    Label1->setText(review::ConstrueTypeLine(view.prgNumber).value_or(QString()));
    showForReading(RichTM, view.questionText);
    showForReading(RichPX, view.explanation);
}

} // namespace zelt::review::ui
