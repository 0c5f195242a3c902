/*
 * Builds and drives the results window. The constructor lays out frames, labels, the score grid,
 * the reading panes and the web pane in twips, decides per page whether an opinion is asked, grows
 * the window for it if any page is, wires the buttons and then runs Form_Load and startOpinion.
 * m_pages hands out QuestionPage values that fillPage copies into the widgets, and showOpinion
 * adjusts the opinion band and the error box on top of each page. A background task posts opinion
 * texts back to the GUI thread; the shared stop flag, the destructor's wait and closeEvent end it.
 */
#include "review/widgets/frmGrade.h"
#include "platform/widgets/Placement.h"

#include "platform/Dialogs.h"

#include "desk/Site.h"
#include "platform/Failure.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Twips.h"
#include "review/widgets/ReadingPane.h"
#include "review/widgets/frmConstrue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <array>
#include <exception>
#include <future>
#include <utility>

namespace zelt::review::ui
{

namespace
{

// A label placed by its left and top; it is as wide as given and at least as high as its text.
QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    platform::ui::place(l, left, top, width, height);
    l->resize(l->width(), qMax(l->height(), l->sizeHint().height()));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    platform::ui::place(b, left, top, width, height);
    return b;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &title, int left, int top, int width, int height)
{
    auto *f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1String(name));
    platform::ui::place(f, left, top, width, height);
    return f;
}

} // namespace

QString frmGrade::designCaption()
{
    return QStringLiteral("考试成绩(") + desk::site::host() + QLatin1Char(')');
}

frmGrade::frmGrade(review::ResultsView view, ResultsActions actions, ResultsWebPane web,
                   std::optional<review::ResultsOpinion> opinion, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(std::move(view)), m_actions(std::move(actions)), m_web(std::move(web)),
      m_opinion(std::move(opinion)), m_pages(m_view.paper.records)
{
    setObjectName(QStringLiteral("frmGrade"));
    // The window deletes itself once closed, which runs the destructor and its wait for the
    // opinion thread.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(designCaption());
    setStyleSheet(frameStyleSheet());
    // Only resized here: makeRoomForOpinion may still grow the window, and Form_Load fixes the
    // size afterwards.
    resize(platform::ui::twips(9480), platform::ui::twips(7275));

    Frame2 = frame(this, "Frame2", QStringLiteral("题号："), 300, 180, 2115, 675);
    // The text is overwritten by fillPage with the page indicator.
    Label3 = label(Frame2, "Label3", QStringLiteral("1/3"), 840, 240, 375, 255);
    cmdPre = button(this, "cmdPre", QStringLiteral("上一题"), 300, 1080, 975, 375);
    cmdNext = button(this, "cmdNext", QStringLiteral("下一题"), 1440, 1080, 975, 375);

    Frame3 = frame(this, "Frame3", QStringLiteral("考试成绩："), 2700, 180, 2955, 1275);
    // Captions, values next to their unit, each row on one line.
    Label4 = label(Frame3, "Label4", QStringLiteral("考试总分："), 180, 240, 1260, 255);
    Label7 = label(Frame3, "Label7", QStringLiteral("Label7"), 1440, 240, 900, 255);
    Label10 = label(Frame3, "Label10", QStringLiteral("分"), 2400, 240, 300, 255);
    Label5 = label(Frame3, "Label5", QStringLiteral("本题总分："), 180, 570, 1260, 255);
    Label8 = label(Frame3, "Label8", QStringLiteral("Label8"), 1440, 570, 900, 255);
    Label11 = label(Frame3, "Label11", QStringLiteral("分"), 2400, 570, 300, 255);
    Label6 = label(Frame3, "Label6", QStringLiteral("您本题得分："), 180, 900, 1260, 255);
    Label9 = label(Frame3, "Label9", QStringLiteral("Label9"), 1440, 900, 900, 255);
    Label12 = label(Frame3, "Label12", QStringLiteral("分"), 2400, 900, 300, 255);
    for (QLabel *value : {Label7, Label8, Label9}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLabel *l : {Label4, Label5, Label6, Label10, Label11, Label12}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The three labels of a row share one height, so caption, value and unit sit on one line.
    for (const auto &row :
         {std::array<QLabel *, 3>{Label4, Label7, Label10}, std::array<QLabel *, 3>{Label5, Label8, Label11},
          std::array<QLabel *, 3>{Label6, Label9, Label12}}) {
        int h = 0;
        for (QLabel *l : row) {
            // The row height is the largest of the current heights and the size hints of all three
            // labels.
            h = std::max({h, l->height(), l->sizeHint().height()});
        }
        for (QLabel *l : row) {
            l->resize(l->width(), h);
        }
    }

    // Headers are hidden, so row 0 and column 0 serve as the header cells that fillGrid paints; a
    // minimum section size of 1 lets the designed column widths go as narrow as given.
    MyFlex = new QTableWidget(4, 4, this);
    MyFlex->setObjectName(QStringLiteral("MyFlex"));
    MyFlex->setFont(platform::ui::simSun(9));
    MyFlex->horizontalHeader()->hide();
    MyFlex->verticalHeader()->hide();
    MyFlex->horizontalHeader()->setMinimumSectionSize(1);
    MyFlex->verticalHeader()->setMinimumSectionSize(1);
    MyFlex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MyFlex->setSelectionMode(QAbstractItemView::NoSelection);
    MyFlex->setFocusPolicy(Qt::NoFocus);
    MyFlex->setWordWrap(false);
    MyFlex->setTextElideMode(Qt::ElideNone);
    MyFlex->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px 1px; }"));
    MyFlex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MyFlex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    platform::ui::place(MyFlex, 6000, 240, 3375, 1215);

    Frame1 = frame(this, "Frame1", QStringLiteral("试题信息："), 180, 1680, 9195, 4755);
    Frame1->setFont(platform::ui::simSun(12));
    Label1 = label(Frame1, "Label1", QStringLiteral("题面："), 420, 300, 615, 195);
    RTxtBox1 = readingBox(Frame1, "RTxtBox1", 180, 540, 8895, 1935);
    Label2 = label(Frame1, "Label2", QStringLiteral("错误信息："), 360, 2580, 915, 255);
    RTxtBox2 = readingBox(Frame1, "RTxtBox2", 180, 2820, 8895, 1815);
    for (QLabel *l : {Label1, Label2}) {
        l->setFont(ownFont(QApplication::font()));
        l->resize(l->width(), qMax(l->height(), l->sizeHint().height()));
    }
    // Without a create function an empty QWidget is used, so the show and hide connections and
    // raise still have a widget to act on.
    WebBrowser1 = m_web.create ? m_web.create(Frame1) : new QWidget(Frame1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setFont(ownFont(QApplication::font()));
    // The pane covers the whole of Frame1 from its corner and is raised above the labels and
    // boxes, so the page is hidden until the pane is.
    platform::ui::place(WebBrowser1, 0, 0, 9135, 4815);
    WebBrowser1->raise();

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    platform::ui::place(Picture1, 240, 6540, 3375, 615);
    // Three buttons as wide as 上一题 / 下一题 share the row that ends where the designed two ended.
    CmdNews = button(Picture1, "CmdNews", QStringLiteral("网站消息"), 120, 120, 975, 375);
    CmdKsErr = button(Picture1, "CmdKsErr", QStringLiteral("错误信息"), 1200, 120, 975, 375);
    cmdHistory = button(Picture1, "cmdHistory", QStringLiteral("成绩记录"), 2280, 120, 975, 375);

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    platform::ui::place(Picture2, 3780, 6540, 5535, 615);
    cmdBuildResult = button(Picture2, "cmdBuildResult", QStringLiteral("生成答案"), 120, 120, 1215, 375);
    cmdConstrue = button(Picture2, "cmdConstrue", QStringLiteral("评  析"), 1440, 120, 1215, 375);
    cmdGoBack = button(Picture2, "cmdGoBack", QStringLiteral("返  回"), 2760, 120, 1215, 375);
    cmdExit = button(Picture2, "cmdExit", QStringLiteral("退  出"), 4080, 120, 1215, 375);
    // Room for the opinion only where some page has points to judge; otherwise the window keeps its design.
    bool anyAsked = false;
    // The loop runs only when an opinion was given; pages[i] belongs to page i + 1, and a page is
    // asked only when it has a question with points to judge.
    for (std::size_t i = 0; m_opinion && i < m_opinionAsked.size(); ++i) {
        const std::optional<review::OpinionQuestion> &q = m_opinion->pages[i];
        m_opinionAsked[i] = q && review::hasJudgeablePoints(*q);
        anyAsked = anyAsked || m_opinionAsked[i];
    }
    if (anyAsked) {
        makeRoomForOpinion();
    }

    connect(cmdPre, &QPushButton::clicked, this, &frmGrade::cmdPre_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmGrade::cmdNext_Click);
    // CmdNews brings the web pane back over the page and CmdKsErr hides it to reveal the question
    // and error information.
    connect(CmdNews, &QPushButton::clicked, WebBrowser1, &QWidget::show);
    connect(CmdKsErr, &QPushButton::clicked, WebBrowser1, &QWidget::hide);
    connect(cmdHistory, &QPushButton::clicked, this, &frmGrade::historyRequested);
    connect(cmdBuildResult, &QPushButton::clicked, this, &frmGrade::cmdBuildResult_Click);
    connect(cmdConstrue, &QPushButton::clicked, this, &frmGrade::cmdConstrue_Click);
    connect(cmdGoBack, &QPushButton::clicked, this, &frmGrade::cmdGoBack_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmGrade::cmdExit_Click);

    Form_Load();
    startOpinion();
}

frmGrade::~frmGrade()
{
    // The flag is set before the wait so the runner leaves at its next check instead of finishing
    // every job.
    stopOpinion();
    if (m_opinionRuns.valid()) {
        m_opinionRuns.wait();
    }
}

// The opinion takes a band below the error information: the window, the question frame and the web pane over it
// grow by a little, the error box gives up the rest, and the buttons move down.
void frmGrade::makeRoomForOpinion()
{
    // Worked numbers: the error box starts at 2820 twips and the opinion box ends at 4215 + 840 =
    // 5055, so without the opinion the error box stretches about 2235 twips, and beside it keeps
    // 1335, ending 60 twips above the opinion's top.
    const int grow = platform::ui::twips(420);
    resize(width(), height() + grow);
    Frame1->resize(Frame1->width(), Frame1->height() + grow);
    WebBrowser1->resize(WebBrowser1->width(), WebBrowser1->height() + grow);
    for (QWidget *w : {Picture1, Picture2}) {
        w->move(w->x(), w->y() + grow);
    }
    LabOpinion = label(Frame1, "LabOpinion", QStringLiteral("运行对照："), 360, 4215, 915, 255);
    LabOpinion->setFont(ownFont(QApplication::font()));
    LabOpinion->resize(LabOpinion->width(), qMax(LabOpinion->height(), LabOpinion->sizeHint().height()));
    TxtOpinion = readingBox(Frame1, "TxtOpinion", 1320, 4215, 7755, 840);
    m_errorBoxHeights = {platform::ui::twips(1335), TxtOpinion->geometry().bottom() - RTxtBox2->y() + 1};
    // Widgets created after the web pane stack above it, so it is raised again to keep covering
    // the page.
    WebBrowser1->raise();
}

void frmGrade::startOpinion()
{
    // Only the asked pages are copied into jobs, and the thread captures that copy, so it never
    // reads m_opinion.
    std::array<std::optional<review::OpinionQuestion>, 3> jobs;
    bool any = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (m_opinionAsked[i]) {
            jobs[i] = m_opinion->pages[i];
            any = true;
        }
    }
    if (!any) {
        return;
    }
    // The current page shows the pending text before the runs begin.
    showOpinion(m_pages.page());
    // A new flag for each start, shared with the runner through settings.stop; stopOpinion sets
    // it.
    m_opinionStop = std::make_shared<std::atomic<bool>>(false);
    grading::runner::Settings settings;
    settings.stop = m_opinionStop;
    // The destructor waits for this thread, so the window outlives every call it queues here; a call still queued
    // when the window goes is dropped with it.
    m_opinionRuns = std::async(std::launch::async, [this, jobs, settings] {
        // Checked once: when opinionUnavailable yields a text, that text becomes every asked
        // page's opinion and nothing is judged.
        const std::optional<QString> off = review::opinionUnavailable();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!jobs[i]) {
                continue;
            }
            // The flag is tested before and after each run, so a stop that comes during
            // judgeQuestion discards its result rather than posting it.
            if (settings.stop->load()) {
                return;
            }
            QString text;
            try {
                text = off ? *off : review::judgeQuestion(*jobs[i], settings).text();
            } catch (const std::exception &) {
                text = QStringLiteral("运行对照未能完成。");
            }
            if (settings.stop->load()) {
                return;
            }
            // With this as the context object the lambda runs on the window's thread, so
            // m_opinionText and the widgets are touched only from there.
            QMetaObject::invokeMethod(
                this,
                [this, i, text] {
                    m_opinionText[i] = text;
                    // Only the page on display is redrawn; a finished opinion for another page
                    // waits in m_opinionText until that page is shown.
                    showOpinion(m_pages.page());
                },
                Qt::QueuedConnection);
        }
    });
}

// The opinion of the page on display: hidden on a page without points to judge, "正在运行对照…" until its runs are
// done.
void frmGrade::showOpinion(int page)
{
    // TxtOpinion exists only after makeRoomForOpinion, and page is 1-based, so 1 to 3 are the
    // valid values.
    if (!TxtOpinion || page < 1 || page > static_cast<int>(m_opinionAsked.size())) {
        return;
    }
    const auto i = static_cast<std::size_t>(page - 1);
    LabOpinion->setVisible(m_opinionAsked[i]);
    TxtOpinion->setVisible(m_opinionAsked[i]);
    // On a page without an opinion the error box takes the band too.
    RTxtBox2->resize(RTxtBox2->width(), m_opinionAsked[i] ? m_errorBoxHeights[0] : m_errorBoxHeights[1]);
    const QString text = m_opinionAsked[i] ? m_opinionText[i].value_or(review::opinionPending()) : QString();
    // Setting the same text again is skipped, so a repeated redraw keeps the pane's scroll
    // position and selection.
    if (TxtOpinion->toPlainText() != text) {
        TxtOpinion->setPlainText(text);
    }
}

void frmGrade::stopOpinion()
{
    if (m_opinionStop) {
        m_opinionStop->store(true);
    }
}

void frmGrade::Form_Load()
{
    // Every step runs, whatever the one before it did.
    platform::continueOnError([this] {
        if (m_web.navigate) {
            m_web.navigate(WebBrowser1);
        }
    });
    // Cleared before anything can close the window, so only Go back or Exit sets it.
    m_closing = false;
    // Disabled until the opening page is filled; fillPage then enables it per page.
    cmdPre->setEnabled(false);
    // The window keeps the size it opened with.
    setFixedSize(size());
    platform::ui::placeWindow(this);
    // At this point the title is still the design caption set in the constructor, and this runs
    // once, so the set number is appended a single time.
    setWindowTitle(review::CaptionWithSet(windowTitle(), m_view.set));
    platform::continueOnError([this] { fillGrid(); });
    platform::continueOnError([this] {
        // Without a total, Label7 keeps the text it was created with.
        if (const std::optional<qint16> total = review::ExamTotal(m_view.paper)) {
            Label7->setText(QString::number(*total));
        }
    });
    platform::continueOnError([this] { openOnMistakes(); });
}

// A paper with missed points opens on the first page that shows errors, the web pane put aside ("网站消息" brings it
// back); a paper without errors opens on page 1 under the web pane.
void frmGrade::openOnMistakes()
{
    // Open gives page 1, and Next is taken until a page has missed points or there is no next
    // page; e.g. page 1 clean and page 2 missed stops on page 2.
    review::QuestionPage page = m_pages.Open();
    while (!page.missed && page.nextEnabled) {
        page = m_pages.Next();
    }
    if (!page.missed) {
        // Reopening moves the pager back from the last page it reached to page 1.
        page = m_pages.Open();
    } else {
        WebBrowser1->hide();
    }
    fillPage(page);
}

void frmGrade::fillGrid()
{
    for (int col = 0; col < 4; ++col) {
        // Widths come from review::gridColumnTwips, one per column.
        MyFlex->setColumnWidth(col, platform::ui::twips(review::gridColumnTwips[col]));
    }
    // Each row is as high as designed, or as the grid's font needs.
    const int rowHeight = qMax(platform::ui::twips(review::gridRowTwips), MyFlex->fontMetrics().height() + 2);
    for (int row = 0; row < 4; ++row) {
        MyFlex->setRowHeight(row, rowHeight);
    }
    const review::ScoreGridTexts texts = review::ScoreGrid(m_view.paper);
    // Header cells take the palette's button brush so they look fixed, as the first row and column
    // of a grid.
    const QBrush fixedBackground = palette().brush(QPalette::Button);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            auto *item = new QTableWidgetItem(texts[row][col]);
            // Enabled only: cells can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            if (row == 0 || col == 0) {
                item->setBackground(fixedBackground);
                item->setTextAlignment(Qt::AlignCenter);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            MyFlex->setItem(row, col, item);
        }
    }
}

void frmGrade::fillPage(const review::QuestionPage &page)
{
    Label3->setText(page.indicator);
    Label8->setText(page.fullMarks);
    Label9->setText(page.marks);
    showForReading(RTxtBox1, page.questionText);
    showForReading(RTxtBox2, page.errorText);
    cmdPre->setEnabled(page.previousEnabled);
    cmdNext->setEnabled(page.nextEnabled);
    // Called last so the error box, already filled above, is resized to the page's opinion state.
    showOpinion(page.page);
}

void frmGrade::cmdPre_Click()
{
    fillPage(m_pages.Previous());
}

void frmGrade::cmdNext_Click()
{
    fillPage(m_pages.Next());
}

void frmGrade::cmdBuildResult_Click()
{
    // The message appears only when answers were actually copied; any other outcome, or an unset
    // action, shows nothing here.
    if (m_actions.buildAnswers && m_actions.buildAnswers() == review::AnswersOutcome::Copied) {
        platform::dialogs().message(review::AnswersMessage(review::AnswerFolder()), QStringLiteral("信息提示"),
                                    platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::None);
    }
}

void frmGrade::cmdConstrue_Click()
{
    platform::continueOnError([this] {
        // The dialog starts on the record currently shown and runs modally; it lives on the stack
        // and goes once exec returns.
        auto [views, current] = review::GradedConstrue(m_view, m_pages.record());
        frmConstrue explanation(std::move(views), current, this);
        explanation.exec();
    });
}

void frmGrade::cmdGoBack_Click()
{
    // Set before close so closeEvent does not also take the candidate to the login.
    m_closing = true;
    stopOpinion();
    if (m_actions.goBack) {
        m_actions.goBack();
    }
    // Emitted while the window still exists; close follows.
    Q_EMIT backToExam();
    close();
}

void frmGrade::cmdExit_Click()
{
    m_closing = true;
    stopOpinion(); // before the unpacked set the runs read from is removed
    // Hidden first, so any notice from toLogin is shown without the results window behind it.
    hide();
    toLogin();
    close();
}

void frmGrade::toLogin()
{
    // Saved before the login opens, so the login offers the keyword that resumes this exam.
    const std::optional<QString> notice = m_actions.leave ? m_actions.leave() : std::nullopt;
    // The signal comes before the notice, so the login is already open when the notice appears.
    Q_EMIT leftToLogin();
    if (notice) {
        platform::dialogs().message(*notice, QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok,
                                    platform::Dialogs::Icon::Exclamation);
    }
}

void frmGrade::closeEvent(QCloseEvent *event)
{
    stopOpinion();
    // The window lets go of the graded paper it was given.
    m_view.paper = {};
    // The pager was built from the paper's records, so it is replaced by an empty one as well.
    m_pages = review::ResultsPages({});
    // Reached only through the close box, since Go back and Exit set m_closing first; this path
    // saves and goes to the login like Exit.
    if (!m_closing) {
        m_closing = true;
        toLogin();
    }
    event->accept();
}

} // namespace zelt::review::ui
