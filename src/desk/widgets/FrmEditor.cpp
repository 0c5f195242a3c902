/*
 * A code editor window for the paper's program files: one QScintilla tab per file, a side list of
 * answer lines and blanks, and below them the compiler's messages and the program's input and
 * output. Each tab's Document keeps its path, line-end style, disk stamp, marks, messages, status
 * text and output. showPanesOf swaps the shared message list, status label and output pane to the
 * tab shown. The CodeService supplies the marks on each text change and runs compile-and-run
 * requests, answering through its finished signal. Saves check the disk stamp first, and quiet
 * variants keep unsaved text aside when the window must close without questions.
 */
#include "desk/widgets/FrmEditor.h"

#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/Program.h"
#include "platform/widgets/Twips.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelt::desk::ui
{

namespace
{

// Marker and indicator numbers of the editors.
constexpr int answerLineMarker = 0;  // background of an answer line
constexpr int answerArrowMarker = 1; // arrow in the margin beside an answer line
constexpr int errorMarker = 2;       // a line the compiler refused
constexpr int placeholderIndicator = 8;

// Title of every message box the editor opens.
const QString caption = QStringLiteral("信息提示");

QFont codeFont()
{
    // One monospace face at 11 points for the code, the input pane and the output pane.
    QFont f(platform::ui::monospaceFontFamily());
    f.setPointSize(11);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// The text of line (from 0) without its line end.
QString lineText(QsciScintilla *edit, int line)
{
    // Scintilla's line text includes the line end; both '\r' and '\n' are stripped, so a CRLF line
    // loses both characters.
    QString text = edit->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    return text;
}

// The document position of a place given by line and character column (both from 0).
long positionAt(QsciScintilla *edit, int line, int column)
{
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Scintilla positions are UTF-8 byte offsets, so the column is turned into the byte length of
    // its first column characters: on the line "a中b", column 2 gives the line start plus 4 (1 byte
    // for a, 3 for 中).
    return start + lineText(edit, line).left(column).toUtf8().size();
}

// The cursor's line and character column (both from 0).
void cursorAt(QsciScintilla *edit, int &line, int &column)
{
    const long position = edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    line = static_cast<int>(
        edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // The reverse of positionAt: the bytes from the line start to the cursor are decoded and
    // counted as characters, so a cursor after "a中" is at column 2, not 4.
    column = static_cast<int>(QString::fromUtf8(lineText(edit, line).toUtf8().left(position - start)).size());
}

QString kindText(editor::Diagnostic::Kind kind)
{
    // The three diagnostic kinds map to their Chinese labels; any other value gives an empty
    // label.
    switch (kind) {
    case editor::Diagnostic::Kind::Error:
        return QStringLiteral("错误");
    case editor::Diagnostic::Kind::Warning:
        return QStringLiteral("警告");
    case editor::Diagnostic::Kind::Note:
        return QStringLiteral("说明");
    }
    return QString();
}

QString concernText(editor::Diagnostic::Concern concern)
{
    // The concern is appended to the message text in the list; None adds nothing.
    switch (concern) {
    case editor::Diagnostic::Concern::None:
        return QString();
    case editor::Diagnostic::Concern::NotC89:
        return QStringLiteral("（Turbo C 不接受）");
    case editor::Diagnostic::Concern::Implicit:
        return QStringLiteral("（函数未声明）");
    }
    return QString();
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QAction *action(QMenu *menu, const char *name, const QString &text, const QKeySequence &key)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
}

} // namespace

// The panes are built first because buildMenus and the connections below use the widgets they
// create. The service is held by reference, so it has to outlive the window: every run and its
// finished signal go through it.
FrmEditor::FrmEditor(const QString &folder, const QStringList &fileNames, editor::CodeService &service, QWidget *parent)
    : QMainWindow(parent), m_folder(folder), m_service(service)
{
    setObjectName(QStringLiteral("FrmEditor"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(platform::ui::interfaceFontFamily(), 10));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(6, 6, 6, 6);
    buildFindBar(client, column);

    // The files and the list of their marks above, the compiler's messages and the program's output below.
    auto *split = new QSplitter(Qt::Vertical, client);
    split->setObjectName(QStringLiteral("split"));
    split->addWidget(buildCodePanes(split));
    split->addWidget(buildRunPanes(split));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(qMax(split->handleWidth(), 6));
    column->addWidget(split, 1);
    buildMenus();

    connect(cmdRun, &QPushButton::clicked, this, &FrmEditor::compileAndRun);
    connect(cmdStop, &QPushButton::clicked, this, &FrmEditor::stopRun);
    // Checking the question menu shows the pane and unchecking it hides the pane; setQuestionText
    // enables the menu.
    connect(mnuQuestion, &QAction::toggled, questionPane, &QWidget::setVisible);
    connect(lstMessages, &QTreeWidget::itemClicked, this, &FrmEditor::messageClicked);
    connect(lstMessages, &QTreeWidget::itemActivated, this, &FrmEditor::messageClicked);
    // Each mark row carries its 1-based line and column in UserRole and UserRole + 1, as set by
    // showMarkList.
    connect(lstMarks, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        jumpTo(currentFile(), item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toInt());
    });
    // Results arrive later through finished, whichever tab is shown at that moment.
    connect(&m_service, &editor::CodeService::finished, this, &FrmEditor::outcomeArrived);

    openFiles(folder, fileNames);
    // Tabs are added before currentChanged is connected, so loading does not switch panes; the
    // three calls below do the first showing by hand.
    connect(tabFiles, &QTabWidget::currentChanged, this, [this] {
        showPanesOf(currentFile());
        showMarkList();
        updateTitles();
    });
    showPanesOf(currentFile());
    showMarkList();
    updateTitles();

    resize(1000, 720);
    platform::ui::placeWindow(this, parent);
}

void FrmEditor::buildFindBar(QWidget *client, QVBoxLayout *column)
{
    // The find bar, hidden until Ctrl+F.
    findBar = new QWidget(client);
    findBar->setObjectName(QStringLiteral("findBar"));
    auto *findRow = new QHBoxLayout(findBar);
    findRow->setContentsMargins(0, 0, 0, 0);
    txtFind = new QLineEdit(findBar);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("查找"));
    txtReplace = new QLineEdit(findBar);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    txtReplace->setPlaceholderText(QStringLiteral("替换为"));
    cmdFindNext = button("cmdFindNext", QStringLiteral("查找下一个"), findBar);
    cmdReplace = button("cmdReplace", QStringLiteral("替换"), findBar);
    cmdReplaceAll = button("cmdReplaceAll", QStringLiteral("全部替换"), findBar);
    auto *cmdFindClose = button("cmdFindClose", QStringLiteral("关闭"), findBar);
    findRow->addWidget(new QLabel(QStringLiteral("查找："), findBar));
    findRow->addWidget(txtFind, 2);
    findRow->addWidget(cmdFindNext);
    findRow->addWidget(new QLabel(QStringLiteral("替换为："), findBar));
    findRow->addWidget(txtReplace, 2);
    findRow->addWidget(cmdReplace);
    findRow->addWidget(cmdReplaceAll);
    findRow->addWidget(cmdFindClose);
    findBar->hide();
    column->addWidget(findBar);

    connect(cmdFindNext, &QPushButton::clicked, this, &FrmEditor::findNext);
    connect(txtFind, &QLineEdit::returnPressed, this, &FrmEditor::findNext);
    connect(cmdReplace, &QPushButton::clicked, this, &FrmEditor::replaceOne);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &FrmEditor::replaceAll);
    connect(cmdFindClose, &QPushButton::clicked, this, &FrmEditor::closeFind);
    m_closeFind = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_closeFind->setEnabled(false); // only while the find bar is shown
    connect(m_closeFind, &QShortcut::activated, this, &FrmEditor::closeFind);
}

QWidget *FrmEditor::buildCodePanes(QWidget *parent)
{
    auto *top = new QSplitter(Qt::Horizontal, parent);
    top->setObjectName(QStringLiteral("top"));
    // The question beside the code, for the windows that do not show it themselves; hidden until it is given.
    questionPane = new QWidget(top);
    questionPane->setObjectName(QStringLiteral("questionPane"));
    auto *questionColumn = new QVBoxLayout(questionPane);
    questionColumn->setContentsMargins(0, 0, 0, 0);
    questionColumn->addWidget(new QLabel(QStringLiteral("题目"), questionPane));
    txtQuestion = new QPlainTextEdit(questionPane);
    txtQuestion->setObjectName(QStringLiteral("txtQuestion"));
    txtQuestion->setReadOnly(true);
    txtQuestion->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    questionColumn->addWidget(txtQuestion, 1);
    questionPane->hide();
    tabFiles = new QTabWidget(top);
    tabFiles->setObjectName(QStringLiteral("tabFiles"));
    tabFiles->setDocumentMode(true);
    auto *marksBox = new QWidget(top);
    auto *marksColumn = new QVBoxLayout(marksBox);
    marksColumn->setContentsMargins(0, 0, 0, 0);
    marksColumn->addWidget(new QLabel(QStringLiteral("答案行与待填空（F3 下一处）"), marksBox));
    lstMarks = new QListWidget(marksBox);
    lstMarks->setObjectName(QStringLiteral("lstMarks"));
    marksColumn->addWidget(lstMarks);
    top->addWidget(questionPane);
    top->addWidget(tabFiles);
    top->addWidget(marksBox);
    // The question, the code and the mark list share the width as 2 : 4 : 1.
    top->setStretchFactor(0, 2);
    top->setStretchFactor(1, 4);
    top->setStretchFactor(2, 1);
    return top;
}

QWidget *FrmEditor::buildRunPanes(QWidget *parent)
{
    auto *bottom = new QWidget(parent);
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    auto *runRow = new QHBoxLayout();
    cmdRun = button("cmdRun", QStringLiteral("编译运行 (F9)"), bottom);
    cmdStop = button("cmdStop", QStringLiteral("停止"), bottom);
    cmdStop->setEnabled(false);
    labStatus = new QLabel(bottom);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    runRow->addWidget(cmdRun);
    runRow->addWidget(cmdStop);
    runRow->addWidget(labStatus, 1);
    bottomColumn->addLayout(runRow);
    auto *panes = new QSplitter(Qt::Horizontal, bottom);
    lstMessages = new QTreeWidget(panes);
    lstMessages->setObjectName(QStringLiteral("lstMessages"));
    lstMessages->setRootIsDecorated(false);
    lstMessages->setHeaderLabels(
        {QStringLiteral("位置"), QStringLiteral("类型"), QStringLiteral("信息"), QStringLiteral("源代码")});
    // The source line stays in view: it stands before the message, which takes the width that is left (elided
    // when longer; the whole text is in the output pane).
    lstMessages->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstMessages->header()->setStretchLastSection(true);
    lstMessages->header()->moveSection(3, 2);
    lstMessages->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    auto *ioBox = new QWidget(panes);
    auto *ioColumn = new QVBoxLayout(ioBox);
    ioColumn->setContentsMargins(0, 0, 0, 0);
    ioColumn->addWidget(new QLabel(QStringLiteral("程序的输入（scanf、getchar 读取的数据，运行前填好）："), ioBox));
    txtInput = new QPlainTextEdit(ioBox);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setPlaceholderText(QStringLiteral("程序运行时从这里读取输入（scanf）…"));
    txtInput->setFont(codeFont());
    // At most four lines of code text plus 12 pixels of frame; the output pane takes the rest of
    // the height.
    txtInput->setMaximumHeight(QFontMetrics(codeFont()).lineSpacing() * 4 + 12);
    ioColumn->addWidget(txtInput);
    ioColumn->addWidget(new QLabel(QStringLiteral("程序输出："), ioBox));
    txtOutput = new QPlainTextEdit(ioBox);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setFont(codeFont());
    ioColumn->addWidget(txtOutput, 1);
    panes->addWidget(lstMessages);
    panes->addWidget(ioBox);
    panes->setStretchFactor(0, 3);
    panes->setStretchFactor(1, 2);
    bottomColumn->addWidget(panes, 1);
    return bottom;
}

void FrmEditor::buildMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    mnuSave = action(fileMenu, "mnuSave", QStringLiteral("保存"), QKeySequence::Save);
    fileMenu->addSeparator();
    mnuClose = action(fileMenu, "mnuClose", QStringLiteral("关闭"), QKeySequence::Close);
    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    mnuUndo = action(editMenu, "mnuUndo", QStringLiteral("撤销"), QKeySequence::Undo);
    mnuRedo = action(editMenu, "mnuRedo", QStringLiteral("重做"), QKeySequence::Redo);
    {
        // The platform's redo keys, with Ctrl+Y and Ctrl+Shift+Z added where they are not already
        // among them, so both combinations work on every platform.
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
        for (const QKeySequence &key :
             {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
            if (!keys.contains(key)) {
                keys.append(key);
            }
        }
        mnuRedo->setShortcuts(keys);
    }
    editMenu->addSeparator();
    mnuFind = action(editMenu, "mnuFind", QStringLiteral("查找/替换"), QKeySequence::Find);
    mnuNextMark = action(editMenu, "mnuNextMark", QStringLiteral("下一处答案行或待填空"), QKeySequence(Qt::Key_F3));
    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    mnuQuestion = action(viewMenu, "mnuQuestion", QStringLiteral("显示题目"), QKeySequence());
    mnuQuestion->setCheckable(true);
    // Disabled until setQuestionText receives a non-blank question.
    mnuQuestion->setEnabled(false);
    QMenu *runMenu = menuBar()->addMenu(QStringLiteral("运行(&R)"));
    mnuRun = action(runMenu, "mnuRun", QStringLiteral("编译运行"), QKeySequence(Qt::Key_F9));
    mnuStop = action(runMenu, "mnuStop", QStringLiteral("停止"), QKeySequence());
    // Enabled only while a run is going, through setRunning.
    mnuStop->setEnabled(false);

    connect(mnuSave, &QAction::triggered, this, &FrmEditor::saveCurrent);
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
    // Undo and redo act on the tab shown; with no tab they do nothing.
    connect(mnuUndo, &QAction::triggered, this, [this] {
        if (Document *d = currentDocument()) {
            d->edit->undo();
        }
    });
    connect(mnuRedo, &QAction::triggered, this, [this] {
        if (Document *d = currentDocument()) {
            d->edit->redo();
        }
    });
    connect(mnuFind, &QAction::triggered, this, &FrmEditor::showFind);
    connect(mnuNextMark, &QAction::triggered, this, &FrmEditor::nextMark);
    connect(mnuRun, &QAction::triggered, this, &FrmEditor::compileAndRun);
    connect(mnuStop, &QAction::triggered, this, &FrmEditor::stopRun);
}

void FrmEditor::openFiles(const QString &folder, const QStringList &fileNames)
{
    // The text-change handlers below find their document by name, not through a pointer into
    // m_docs.
    m_docs.reserve(static_cast<std::size_t>(fileNames.size()));
    for (const QString &name : fileNames) {
        Document doc;
        doc.name = name;
        doc.path = QDir(folder).filePath(name);
        doc.edit = newEditor();
        doc.edit->setObjectName(QStringLiteral("edit_") + name);
        // Each file has its own output document, owned by the window and swapped into the output
        // pane by showPanesOf.
        doc.output = new QTextDocument(this);
        doc.output->setDocumentLayout(new QPlainTextDocumentLayout(doc.output));
        doc.output->setDefaultFont(codeFont());
        m_docs.push_back(doc);
        // Loaded in place in m_docs, so the read state lands in the stored Document. The tab index
        // then matches the index in m_docs, which currentDocument and currentFile rely on.
        load(m_docs.back());
        tabFiles->addTab(doc.edit, name);
    }
    for (Document &doc : m_docs) {
        QsciScintilla *edit = doc.edit;
        const QString name = doc.name;
        // Any change of a file's modified state refreshes the tab stars, the window title and the
        // unsaved list.
        connect(edit, &QsciScintilla::modificationChanged, this, [this] { updateTitles(); });
        // Every text change asks the service for the file's marks again; the mark list is rebuilt
        // only when that file is the one shown.
        connect(edit, &QsciScintilla::textChanged, this, [this, name] {
            if (Document *d = document(name)) {
                refreshMarks(*d);
                if (d->name == currentFile()) {
                    showMarkList();
                }
            }
        });
    }
}

FrmEditor::~FrmEditor()
{
    for (Document &d : m_docs) {
        // Messages of the files not shown were taken out of the tree and belong to no widget, so
        // they are deleted here; those still in the tree go with it.
        qDeleteAll(d.messages);
    }
}

QsciScintilla *FrmEditor::newEditor()
{
    auto *edit = new QsciScintilla(tabFiles);
    edit->setUtf8(true);
    const QFont font = codeFont();
    auto *lexer = new QsciLexerCPP(edit);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    edit->setLexer(lexer);
    edit->setFont(font);
    edit->setMarginsFont(font);
    edit->setMarginType(0, QsciScintilla::NumberMargin);
    edit->setMarginLineNumbers(0, true);
    // The number margin is wide enough for five digits; margin 1, one line high, holds the
    // answer-line and error markers.
    edit->setMarginWidth(0, QStringLiteral("00000"));
    edit->setMarginWidth(1, QFontMetrics(font).height());
    edit->setCaretLineVisible(true);
    edit->setCaretLineBackgroundColor(QColor(0xee, 0xf3, 0xfb));
    // A selected blank stands out from the marked blanks around it.
    edit->setSelectionBackgroundColor(platform::ui::accentColor());
    edit->setSelectionForegroundColor(Qt::white);
    edit->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    edit->setAutoIndent(true);
    edit->setIndentationsUseTabs(false);
    edit->setIndentationWidth(4);
    // Tabs display 8 columns wide, while auto-indent inserts 4 spaces.
    edit->setTabWidth(8);
    // Lines end with '\n' inside; the file's own line ends come back when it is saved.
    edit->setEolMode(QsciScintilla::EolUnix);
    edit->markerDefine(QsciScintilla::Background, answerLineMarker);
    edit->setMarkerBackgroundColor(QColor(0xff, 0xf6, 0xd5), answerLineMarker);
    edit->markerDefine(QsciScintilla::RightArrow, answerArrowMarker);
    edit->setMarkerBackgroundColor(platform::ui::accentColor(), answerArrowMarker);
    edit->setMarkerForegroundColor(platform::ui::accentColor(), answerArrowMarker);
    edit->markerDefine(QsciScintilla::Circle, errorMarker);
    edit->setMarkerBackgroundColor(QColor(0xd9, 0x30, 0x25), errorMarker);
    edit->setMarkerForegroundColor(QColor(0xd9, 0x30, 0x25), errorMarker);
    edit->indicatorDefine(QsciScintilla::StraightBoxIndicator, placeholderIndicator);
    edit->setIndicatorForegroundColor(QColor(0xf0, 0x90, 0x00, 0x90), placeholderIndicator);
    edit->setIndicatorDrawUnder(true, placeholderIndicator);
    return edit;
}

void FrmEditor::load(Document &doc)
{
    QString text;
    try {
        // readCodeFile gives the text, whether the file used CRLF line ends, and its disk stamp;
        // the stamp later tells whether another program changed the file.
        const platform::CodeText code = platform::readCodeFile(doc.path);
        text = code.text;
        doc.crlf = code.crlf;
        doc.stamp = code.stamp;
        doc.readable = true;
    } catch (const platform::ReadFailure &f) {
        // A missing file starts empty and is created by the first save (with DOS line ends, as Turbo C writes);
        // one that is there but cannot be read is shown read-only, so that nothing is saved over it.
        doc.stamp = platform::DiskStamp();
        doc.crlf = true;
        // Only a missing file stays editable; any other read problem makes it read-only, and
        // saveFile, saveAll and the quiet saves skip unreadable files.
        doc.readable = f.problem() == platform::ReadProblem::Missing;
        if (!doc.readable) {
            doc.status = QStringLiteral("无法读取 ") + doc.name + QStringLiteral("：") + f.description();
            // The status shows at once only for the file shown; otherwise it waits in the document
            // until showPanesOf shows that file.
            if (doc.name == m_shownFile) {
                labStatus->setText(doc.status);
            }
        }
    }
    // Read-only is lifted for setText and the undo history is emptied, so the loaded text cannot
    // be undone and counts as unmodified.
    doc.edit->setReadOnly(false);
    doc.edit->setText(text);
    doc.edit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    doc.edit->setModified(false);
    doc.edit->setReadOnly(!doc.readable);
    refreshMarks(doc);
}

FrmEditor::Document *FrmEditor::document(const QString &fileName)
{
    for (Document &d : m_docs) {
        // File names match case-insensitively: "prog1.c" finds PROG1.C.
        if (d.name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return &d;
        }
    }
    return nullptr;
}

const FrmEditor::Document *FrmEditor::document(const QString &fileName) const
{
    for (const Document &d : m_docs) {
        if (d.name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return &d;
        }
    }
    return nullptr;
}

FrmEditor::Document *FrmEditor::currentDocument()
{
    const int index = tabFiles->currentIndex();
    // Tab index and m_docs index agree because tabs are added in file order and never removed; an
    // index of -1 with no tabs gives null.
    return index >= 0 && index < static_cast<int>(m_docs.size()) ? &m_docs[static_cast<std::size_t>(index)] : nullptr;
}

bool FrmEditor::showFile(const QString &fileName)
{
    for (std::size_t i = 0; i < m_docs.size(); ++i) {
        if (m_docs[i].name.compare(fileName, Qt::CaseInsensitive) == 0) {
            // Switching the tab fires currentChanged, which swaps the panes and rebuilds the mark
            // list.
            tabFiles->setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

QString FrmEditor::currentFile() const
{
    const int index = tabFiles->currentIndex();
    return index >= 0 && index < static_cast<int>(m_docs.size()) ? m_docs[static_cast<std::size_t>(index)].name
                                                                 : QString();
}

QsciScintilla *FrmEditor::editorOf(const QString &fileName) const
{
    const Document *d = document(fileName);
    return d ? d->edit : nullptr;
}

QStringList FrmEditor::unsavedFiles() const
{
    QStringList files;
    for (const Document &d : m_docs) {
        if (d.edit->isModified()) {
            files.append(d.name);
        }
    }
    return files;
}

QList<editor::Mark> FrmEditor::marksOf(const QString &fileName) const
{
    const Document *d = document(fileName);
    return d ? d->marks : QList<editor::Mark>();
}

void FrmEditor::refreshMarks(Document &doc)
{
    QsciScintilla *edit = doc.edit;
    // The service gives the marks for the whole text; their lines and columns count from 1, hence
    // the - 1 below.
    doc.marks = m_service.marks(doc.name, edit->text());
    edit->markerDeleteAll(answerLineMarker);
    edit->markerDeleteAll(answerArrowMarker);
    edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(placeholderIndicator));
    // The blank indicator is cleared over the whole text before the blanks are filled in again.
    edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                        edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    for (const editor::Mark &m : doc.marks) {
        if (m.kind == editor::Mark::Kind::AnswerLine) {
            // An answer line gets both the background and the margin arrow.
            edit->markerAdd(m.line - 1, answerLineMarker);
            edit->markerAdd(m.line - 1, answerArrowMarker);
        } else {
            const long from = positionAt(edit, m.line - 1, m.column - 1);
            const long to = positionAt(edit, m.line - 1, m.column - 1 + m.length);
            edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), to - from);
        }
    }
}

void FrmEditor::showMarkList()
{
    lstMarks->clear();
    const Document *d = document(currentFile());
    if (!d) {
        return;
    }
    for (const editor::Mark &m : d->marks) {
        // Answer lines are listed by their number, blanks by the text they hold now.
        const QString text = m.kind == editor::Mark::Kind::AnswerLine
                                 ? QStringLiteral("第%1行  第%2处答案行").arg(m.line).arg(m.number)
                                 : QStringLiteral("第%1行  待填空 %2")
                                       .arg(m.line)
                                       .arg(lineText(d->edit, m.line - 1).mid(m.column - 1, m.length));
        auto *item = new QListWidgetItem(text, lstMarks);
        item->setData(Qt::UserRole, m.line);
        item->setData(Qt::UserRole + 1, m.column);
    }
}

void FrmEditor::updateTitles()
{
    for (std::size_t i = 0; i < m_docs.size(); ++i) {
        const Document &d = m_docs[i];
        // A star after the name marks a tab with unsaved changes.
        tabFiles->setTabText(static_cast<int>(i), d.edit->isModified() ? d.name + QLatin1Char('*') : d.name);
    }
    const Document *current = document(currentFile());
    // The "[*]" placeholder stands for the modified flag set just after; Qt shows it only when the
    // current file is modified.
    setWindowTitle(site::caption(QStringLiteral("代码编辑 - ") + currentFile() + QStringLiteral("[*]")));
    setWindowModified(current && current->edit->isModified());
    const QStringList unsaved = unsavedFiles();
    // unsavedChanged fires only when the list differs from the last one emitted, not on every
    // title update.
    if (unsaved != m_lastUnsaved) {
        m_lastUnsaved = unsaved;
        Q_EMIT unsavedChanged(unsaved);
    }
}

bool FrmEditor::saveCurrent()
{
    return saveFile(currentFile());
}

bool FrmEditor::mayOverwrite(const Document &doc)
{
    // No question is asked when the disk still matches the stamp of the last load or save;
    // otherwise only Yes allows the overwrite.
    if (!platform::changedOnDisk(doc.path, doc.stamp)) {
        return true;
    }
    return platform::dialogs().message(doc.name + QStringLiteral(" 已被其他程序修改。仍要保存（覆盖磁盘上的文件）吗？"),
                                       caption, platform::Dialogs::Buttons::YesNo,
                                       platform::Dialogs::Icon::Question) == platform::Dialogs::Answer::Yes;
}

std::optional<QString> FrmEditor::write(Document &doc)
{
    const platform::SaveResult result = platform::writeCodeFile(doc.path, doc.edit->text(), doc.crlf);
    if (!result.saved()) {
        // A character that cannot be written is selected in its tab, so the candidate sees what to
        // change.
        if (result.outcome == platform::SaveResult::Outcome::NotEncodable) {
            showFile(doc.name);
            selectRange(doc.edit, result.line, result.column, static_cast<int>(result.character.size()));
        }
        return result.message();
    }
    // The new stamp keeps this save from being taken for another program's change.
    doc.stamp = result.stamp;
    doc.edit->setModified(false);
    Q_EMIT saved(doc.name);
    return std::nullopt;
}

bool FrmEditor::saveFile(const QString &fileName)
{
    Document *d = document(fileName);
    // Returns false for an unknown name, an unreadable file or a declined overwrite, each without
    // a message; a failed write gets a message box.
    if (!d || !d->readable || !mayOverwrite(*d)) {
        return false;
    }
    if (const std::optional<QString> failure = write(*d)) {
        platform::dialogs().message(d->name + QStringLiteral("：") + *failure, caption, platform::Dialogs::Buttons::Ok,
                                    platform::Dialogs::Icon::Exclamation);
        return false;
    }
    labStatus->setText(QStringLiteral("已保存 ") + d->name);
    updateTitles();
    return true;
}

QStringList FrmEditor::saveAll()
{
    QStringList failed;
    QString first;
    for (Document &d : m_docs) {
        // Unmodified files and unreadable files are skipped.
        if (!d.readable || !d.edit->isModified()) {
            continue;
        }
        std::optional<QString> failure;
        if (!mayOverwrite(d)) {
            // A declined overwrite is listed as a failure, like a failed write.
            failure = QStringLiteral("磁盘上的文件已被其他程序修改，未覆盖");
        } else {
            failure = write(d);
        }
        if (failure) {
            failed << d.name + QStringLiteral("：") + *failure;
            // The first failed file is remembered and shown at the end, so the candidate lands on
            // it.
            first = first.isEmpty() ? d.name : first;
        }
    }
    updateTitles();
    if (!first.isEmpty()) {
        showFile(first);
    }
    return failed;
}

QString FrmEditor::keptFolder()
{
    return platform::paths::drivesRoot() + QStringLiteral("/unsaved");
}

std::optional<QString> FrmEditor::keepAside(Document &doc)
{
    const QString text = doc.edit->text();
    // The name starts with the time to the millisecond, so repeated keeps of the same file do not
    // overwrite each other.
    const QString path = keptFolder() + QLatin1Char('/') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz-")) + doc.name +
                         QStringLiteral(".txt");
    QFile file(path);
    // UTF-8: the text may hold characters that GBK has no form for.
    if (!QDir().mkpath(keptFolder()) || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        // No path on any failure: of the folder, the open, the write or the flush.
        return std::nullopt;
    }
    // keptText remembers the text kept, so the same text is not kept a second time.
    doc.keptText = text;
    return path;
}

QStringList FrmEditor::saveAllQuietly()
{
    QStringList failed;
    for (Document &d : m_docs) {
        if (!d.readable || !d.edit->isModified()) {
            continue;
        }
        // Written without mayOverwrite: no question is asked, and a file changed on disk is
        // overwritten.
        if (const std::optional<QString> failure = write(d)) {
            // An empty path means this exact text was already kept; a path means it was kept now;
            // no value means keeping it failed as well.
            const std::optional<QString> kept =
                d.keptText == d.edit->text() ? std::optional<QString>(QString()) : keepAside(d);
            QString line = d.name + QStringLiteral("：") + *failure;
            // Each failure line names the file and the reason, then where the text went: the kept
            // file, nothing more when it was kept before, or a note that it is only in the editor.
            if (kept && !kept->isEmpty()) {
                line += QStringLiteral("（编辑器中的内容已另存为 ") + QDir::toNativeSeparators(*kept) +
                        QStringLiteral("）");
            } else if (!kept) {
                line += QStringLiteral("（另存也未成功，内容仍在代码编辑窗口中）");
            }
            failed << line;
        }
    }
    updateTitles();
    return failed;
}

bool FrmEditor::closeQuietly()
{
    for (Document &d : m_docs) {
        // Nothing is saved here: each modified readable file whose text is not yet kept aside is
        // kept aside, and the first keep that fails leaves the window open.
        if (d.readable && d.edit->isModified() && d.keptText != d.edit->text() && !keepAside(d)) {
            return false; // the window is the only place the text is in
        }
    }
    // m_quietClose makes closeEvent skip the save questions.
    m_quietClose = true;
    close();
    return true;
}

void FrmEditor::setQuestionText(const QString &fileName, const QString &text)
{
    Document *d = document(fileName);
    if (!d) {
        return;
    }
    d->question = text;
    // The first non-blank question enables the menu and checks it, which shows the pane through
    // the toggled connection; later calls leave the menu as it is.
    if (!text.trimmed().isEmpty() && !mnuQuestion->isEnabled()) {
        mnuQuestion->setEnabled(true);
        mnuQuestion->setChecked(true);
    }
    // The question pane shows the text now only for the tab shown; other tabs get theirs in
    // showPanesOf.
    if (d->name == currentFile()) {
        txtQuestion->setPlainText(text);
    }
}

void FrmEditor::focusCode()
{
    if (Document *d = currentDocument()) {
        d->edit->setFocus();
    }
}

void FrmEditor::checkDiskChanges()
{
    // The message boxes below change the window's activation, which calls this again through
    // changeEvent; the flag stops that re-entry.
    if (m_askingDisk) {
        return;
    }
    m_askingDisk = true;
    for (Document &d : m_docs) {
        // Unreadable files, and files whose disk state matches their stamp, are passed over.
        if (!d.readable || !platform::changedOnDisk(d.path, d.stamp)) {
            continue;
        }
        const platform::DiskStamp now = platform::diskStamp(d.path);
        if (!now.exists) {
            // Gone: the editor keeps the text; the next save writes the file again.
            d.stamp = now;
            d.edit->setModified(true);
            platform::dialogs().message(
                d.name + QStringLiteral(" 已从考生文件夹中删除。编辑器中的内容仍在，保存后会重新建立该文件。"), caption,
                platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
            continue;
        }
        QString question = d.name + QStringLiteral(" 已被其他程序修改。是否重新载入？");
        if (d.edit->isModified()) {
            question += QStringLiteral("\n重新载入将丢失编辑器中未保存的修改。");
        }
        // The tab is shown before the question, so the candidate sees which file it is about.
        showFile(d.name);
        if (platform::dialogs().message(question, caption, platform::Dialogs::Buttons::YesNo,
                                        platform::Dialogs::Icon::Question) == platform::Dialogs::Answer::Yes) {
            int line = 0;
            int column = 0;
            // Only the cursor's line survives a reload: it is clamped to the new last line, and
            // the column is set to 0.
            cursorAt(d.edit, line, column);
            load(d);
            d.edit->setCursorPosition(qMin(line, d.edit->lines() - 1), 0);
            if (d.name == currentFile()) {
                showMarkList();
            }
        } else {
            // Kept as it is in the editor; not asked again for this change.
            d.stamp = now;
        }
    }
    m_askingDisk = false;
    // Deleted files were marked modified and reloads cleared the flag, so the tab stars and the
    // unsaved list are updated.
    updateTitles();
}

void FrmEditor::selectRange(QsciScintilla *edit, int line, int column, int length)
{
    // Line and column count from 1 here, as in marks and save results.
    const long from = positionAt(edit, line - 1, column - 1);
    const long to = positionAt(edit, line - 1, column - 1 + length);
    edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    edit->ensureLineVisible(line - 1);
}

void FrmEditor::jumpTo(const QString &fileName, int line, int column)
{
    if (!showFile(fileName)) {
        return;
    }
    QsciScintilla *edit = document(fileName)->edit;
    const int lastLine = qMax(0, edit->lines() - 1);
    const int l = qBound(0, line - 1, lastLine);
    const int c = qBound(0, column - 1, static_cast<int>(lineText(edit, l).size()));
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(positionAt(edit, l, c)));
    edit->ensureLineVisible(l);
    edit->setFocus();
}

void FrmEditor::nextMark()
{
    Document *d = currentDocument();
    if (!d || d->marks.isEmpty()) {
        return;
    }
    int line = 0;
    int column = 0;
    cursorAt(d->edit, line, column);
    // The first mark after the cursor: a blank at or after it on its line, or any mark on a later line (a blank
    // just selected lies before the cursor and counts as passed); after the last one the first again.
    // An answer line holding a blank is reached through its blank: one stop, the blank selected.
    const auto holdsBlank = [d](int markLine) {
        return std::any_of(d->marks.cbegin(), d->marks.cend(), [markLine](const editor::Mark &m) {
            return m.kind == editor::Mark::Kind::Placeholder && m.line == markLine;
        });
    };
    // first is the first mark taken into account, used to wrap round after the last one.
    const editor::Mark *next = nullptr;
    const editor::Mark *first = nullptr;
    // Marks are walked in the order the service returned them; the first one that lies after the
    // cursor is taken.
    for (const editor::Mark &m : d->marks) {
        if (m.kind == editor::Mark::Kind::AnswerLine && holdsBlank(m.line)) {
            continue;
        }
        first = first ? first : &m;
        if (m.line - 1 > line ||
            (m.line - 1 == line && m.kind == editor::Mark::Kind::Placeholder && m.column - 1 >= column)) {
            next = &m;
            break;
        }
    }
    if (!next) {
        next = first;
    }
    if (!next) {
        return;
    }
    if (next->kind == editor::Mark::Kind::Placeholder) {
        selectRange(d->edit, next->line, next->column, next->length);
    } else {
        // The answer line's text, after its indentation.
        const QString text = lineText(d->edit, next->line - 1);
        int indent = 0;
        // For the line "    x = 1;" indent is 4, and the cursor goes to column 5, the x.
        while (indent < text.size() && (text[indent] == QLatin1Char(' ') || text[indent] == QLatin1Char('\t'))) {
            ++indent;
        }
        jumpTo(d->name, next->line, indent + 1);
    }
    d->edit->setFocus();
}

void FrmEditor::showFind()
{
    findBar->show();
    m_closeFind->setEnabled(true);
    // A one-line selection becomes the search text; a selection across lines leaves the field as
    // it was.
    if (Document *d = currentDocument();
        d && d->edit->hasSelectedText() && !d->edit->selectedText().contains(QLatin1Char('\n'))) {
        txtFind->setText(d->edit->selectedText());
    }
    txtFind->setFocus();
    txtFind->selectAll();
}

void FrmEditor::closeFind()
{
    findBar->hide();
    m_closeFind->setEnabled(false);
    focusCode();
}

bool FrmEditor::findNext()
{
    Document *d = currentDocument();
    if (!d || txtFind->text().isEmpty()) {
        return false;
    }
    // Plain text, not case-sensitive, not whole words, wrapping round the end of the file; a match
    // is selected.
    const bool found = d->edit->findFirst(txtFind->text(), false, false, false, true);
    labStatus->setText(found ? QString() : QStringLiteral("找不到“") + txtFind->text() + QStringLiteral("”"));
    return found;
}

void FrmEditor::replaceOne()
{
    Document *d = currentDocument();
    // Read-only files are never changed.
    if (!d || d->edit->isReadOnly() || txtFind->text().isEmpty()) {
        return;
    }
    // Only a selection that matches the search text, case-insensitively as findNext matches, is
    // replaced. The first press therefore only finds, and each later press replaces and finds the
    // next match.
    if (d->edit->hasSelectedText() && d->edit->selectedText().compare(txtFind->text(), Qt::CaseInsensitive) == 0) {
        d->edit->replaceSelectedText(txtReplace->text());
    }
    findNext();
}

int FrmEditor::replaceAll()
{
    Document *d = currentDocument();
    if (!d || d->edit->isReadOnly() || txtFind->text().isEmpty()) {
        return 0;
    }
    int count = 0;
    // All the replacements form one undo step.
    d->edit->beginUndoAction();
    // Searches from the start of the text without wrapping, so the loop ends after the last match.
    bool found = d->edit->findFirst(txtFind->text(), false, false, false, false, true, 0, 0);
    while (found) {
        d->edit->replace(txtReplace->text());
        ++count;
        found = d->edit->findNext();
    }
    d->edit->endUndoAction();
    labStatus->setText(QStringLiteral("已替换 %1 处").arg(count));
    return count;
}

void FrmEditor::setRunning(bool running)
{
    // Run and stop are never enabled together; showOutcome turns running off when the service
    // answers.
    cmdRun->setEnabled(!running);
    mnuRun->setEnabled(!running);
    cmdStop->setEnabled(running);
    mnuStop->setEnabled(running);
}

void FrmEditor::compileAndRun()
{
    Document *d = currentDocument();
    // Nothing starts while a run is going or when no tab is shown.
    if (!d || m_service.busy()) {
        return;
    }
    // A modified file is saved first; a failed or declined save stops the run.
    if (d->edit->isModified() && !saveFile(d->name)) {
        return;
    }
    lstMessages->clear();
    txtOutput->clear();
    // Error markers are cleared in every file, not only the one run.
    for (Document &doc : m_docs) {
        doc.edit->markerDeleteAll(errorMarker);
    }
    m_runFile = d->name;
    editor::RunRequest request;
    request.fileName = d->name;
    request.standardInput = txtInput->toPlainText();
    // The input ends with a line end, so the last line read by scanf or getchar is complete: "5"
    // is sent as "5\n", and empty input stays empty.
    if (!request.standardInput.isEmpty() && !request.standardInput.endsWith(QLatin1Char('\n'))) {
        request.standardInput += QLatin1Char('\n');
    }
    // When the service does not start, the cleared panes stay empty and the buttons stay as they
    // were.
    if (!m_service.start(request)) {
        return;
    }
    labStatus->setText(QStringLiteral("正在编译运行 ") + d->name + QStringLiteral(" ……"));
    setRunning(true);
}

void FrmEditor::stopRun()
{
    if (m_service.busy()) {
        m_service.stop();
        labStatus->setText(QStringLiteral("正在停止……"));
    }
}

void FrmEditor::showOutcome(const editor::RunOutcome &outcome)
{
    setRunning(false);
    // d is null when the outcome's file is not among the tabs; its messages then carry no source
    // line and set no marker.
    Document *d = document(outcome.fileName);
    lstMessages->clear();
    for (const editor::Diagnostic &m : outcome.diagnostics) {
        const QString source = (d && m.line > 0) ? lineText(d->edit, m.line - 1).trimmed() : QString();
        const QString place = m.line > 0 ? outcome.fileName + QStringLiteral(" 第%1行").arg(m.line) : outcome.fileName;
        auto *item =
            new QTreeWidgetItem(lstMessages, {place, kindText(m.kind), m.text + concernText(m.concern), source});
        // Line and column go in column 0's UserRole and UserRole + 1, which messageClicked reads.
        item->setData(0, Qt::UserRole, m.line);
        item->setData(0, Qt::UserRole + 1, m.column);
        if (m.kind == editor::Diagnostic::Kind::Error) {
            item->setForeground(1, QColor(0xd9, 0x30, 0x25));
            if (d && m.line > 0) {
                d->edit->markerAdd(m.line - 1, errorMarker);
            }
        }
        // The explanation in Chinese right below the compiler's words, across the whole row.
        if (!m.hint.isEmpty()) {
            const QString hint = QStringLiteral("提示：") + m.hint;
            auto *explanation = new QTreeWidgetItem(item, {hint});
            explanation->setData(0, Qt::UserRole, m.line);
            explanation->setData(0, Qt::UserRole + 1, m.column);
            explanation->setForeground(0, platform::ui::accentColor());
            explanation->setToolTip(0, hint);
            explanation->setFirstColumnSpanned(true);
            item->setToolTip(2, m.text + QLatin1Char('\n') + hint);
            item->setExpanded(true);
        }
    }
    // The output pane gets stdout, then stderr, a line end if one is missing, the summary between
    // dashes, each note and the hint.
    QString output = outcome.standardOutput;
    if (!outcome.standardError.isEmpty()) {
        output += outcome.standardError;
    }
    if (!output.isEmpty() && !output.endsWith(QLatin1Char('\n'))) {
        output += QLatin1Char('\n');
    }
    output += QStringLiteral("—— ") + outcome.summary + QStringLiteral(" ——");
    for (const QString &note : outcome.notes) {
        output += QLatin1Char('\n') + note;
    }
    if (!outcome.hint.isEmpty()) {
        output += QStringLiteral("\n提示：") + outcome.hint;
    }
    // setPlainText fills the output document outcomeArrived swapped in, which is the run file's
    // own.
    txtOutput->setPlainText(output);
    labStatus->setText(outcome.notes.isEmpty()
                           ? outcome.summary
                           : outcome.summary + QStringLiteral("；") + outcome.notes.join(QStringLiteral("；")));
    Q_EMIT ran(outcome);
}

void FrmEditor::showPanesOf(const QString &fileName)
{
    // Nothing happens when the file is already shown, so repeated calls cannot move the items
    // twice.
    if (fileName == m_shownFile) {
        return;
    }
    if (Document *shown = document(m_shownFile)) {
        shown->messages.clear();
        while (lstMessages->topLevelItemCount() > 0) {
            // Taking the items out of the tree keeps them alive in the document's list; the
            // destructor deletes those still there.
            shown->messages.append(lstMessages->takeTopLevelItem(0));
        }
        shown->status = labStatus->text();
    }
    // An unknown name still becomes m_shownFile; the message list is then left empty.
    m_shownFile = fileName;
    Document *d = document(fileName);
    if (!d) {
        return;
    }
    lstMessages->addTopLevelItems(d->messages);
    d->messages.clear();
    labStatus->setText(d->status);
    // The output pane switches documents, not text, so each file's output stays with that file.
    txtOutput->setDocument(d->output);
    txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
    txtQuestion->setPlainText(d->question);
}

void FrmEditor::outcomeArrived(const editor::RunOutcome &outcome)
{
    // The panes are switched to the run's file for showOutcome and switched back afterwards, so a
    // result that arrives while another tab is shown is stored with its own file. An unknown file
    // name falls back to the file shown.
    const QString shown = m_shownFile;
    showPanesOf(document(outcome.fileName) ? document(outcome.fileName)->name : shown);
    showOutcome(outcome);
    // The end of the output is what the run came to; the pane is laid out again before it can scroll there.
    txtOutput->moveCursor(QTextCursor::End);
    txtOutput->ensureCursorVisible();
    // The later scroll is scheduled only when the run's file is the one shown; otherwise the pane
    // is swapped away at once.
    if (m_shownFile == shown) {
        QTimer::singleShot(0, txtOutput, [this] {
            txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
        });
    }
    showPanesOf(shown);
}

void FrmEditor::messageClicked(QTreeWidgetItem *item)
{
    const int line = item->data(0, Qt::UserRole).toInt();
    // Rows with no line (0) do nothing; hint rows carry their message's line and column and jump
    // as well.
    if (line > 0) {
        jumpTo(m_shownFile, line, item->data(0, Qt::UserRole + 1).toInt());
    }
}

void FrmEditor::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Each time the window becomes active, the files are checked against the disk.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        checkDiskChanges();
    }
}

void FrmEditor::closeEvent(QCloseEvent *event)
{
    if (platform::ui::sessionEnding()) {
        // The program is ending: what can be saved is saved without a question.
        saveAllQuietly();
    } else if (!m_quietClose) {
        // Outside a quiet close, each modified file is asked about in turn with its tab shown. No
        // goes on to the next file, and files saved before a Cancel stay saved.
        for (Document &d : m_docs) {
            if (!d.edit->isModified()) {
                continue;
            }
            showFile(d.name);
            const auto answer =
                platform::dialogs().message(d.name + QStringLiteral(" 已修改，是否保存？"), caption,
                                            platform::Dialogs::Buttons::YesNoCancel, platform::Dialogs::Icon::Question);
            if (answer == platform::Dialogs::Answer::Cancel ||
                (answer == platform::Dialogs::Answer::Yes && !saveFile(d.name))) {
                event->ignore();
                return;
            }
        }
    }
    // A run still going is stopped before the window goes; closed is emitted on every accepted
    // close.
    if (m_service.busy()) {
        m_service.stop();
    }
    event->accept();
    Q_EMIT closed();
}

} // namespace zelt::desk::ui
