/*
 * Shows a help HTML file in its own top-level window, with back, forward and contents buttons
 * driven by the browser's link history. load reads the file, decodes it as GBK and shows it. If
 * the file cannot be opened, it shows a short message instead. helpFilePath gives the host path of
 * the help file.
 */
#include "desk/widgets/HelpViewer.h"

#include "desk/widgets/DeskLook.h"
#include "platform/AppLayout.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/FixedPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelt::desk::ui
{

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    // Qt::Window makes it a window of its own even when it has a parent.
    setWindowFlags(Qt::Window);
    // Closing the window deletes it, so no pointer to it may be used after it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(startup::fixed::appTitle() + QStringLiteral(" - 系统帮助"));
    setFont(deskFont(10));

    auto *tools = new QHBoxLayout();
    tools->setSpacing(6);
    // Each call appends a text-only tool button to the tool row, in call order.
    const auto button = [this, tools](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(b);
        return b;
    };
    backButton = button("backButton", QStringLiteral("后退"));
    forwardButton = button("forwardButton", QStringLiteral("前进"));
    homeButton = button("homeButton", QStringLiteral("目录"));
    tools->addStretch(1);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    // Outside links go to the system's browser, while links inside the help are followed here and
    // build the history for back and forward.
    browser->setOpenExternalLinks(true);
    browser->setOpenLinks(true);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(tools);
    page->addWidget(browser, 1);

    // Both stay off until the browser reports history through the connections below.
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
    connect(backButton, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(forwardButton, &QToolButton::clicked, browser, &QTextBrowser::forward);
    // "目录" only scrolls to the anchor named top in the current page; it does not navigate, so the
    // history is left as it is.
    connect(homeButton, &QToolButton::clicked, browser, [this] { browser->scrollToAnchor(QStringLiteral("top")); });
    connect(browser, &QTextBrowser::backwardAvailable, backButton, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forwardButton, &QToolButton::setEnabled);

    resize(760, 560);
}

void HelpViewer::load(const QString &hostPath)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly)) {
        // Only the file name is shown, and it is escaped so characters such as < appear as text
        // rather than markup.
        browser->setHtml(QStringLiteral("<h3>找不到帮助文件</h3><p>帮助文件 %1 不在程序文件夹中，或者无法读取。</p>")
                             .arg(QFileInfo(hostPath).fileName().toHtmlEscaped()));
        return;
    }
    // The search path is set before the HTML is given, so relative pictures resolve when the page
    // is laid out.
    browser->setSearchPaths({QFileInfo(hostPath).absolutePath()}); // its pictures lie beside it
    browser->setHtml(platform::gbk::decode(f.readAll()));
}

QString helpFilePath()
{
    return platform::paths::hostPath(platform::layout::helpFile());
}

} // namespace zelt::desk::ui
