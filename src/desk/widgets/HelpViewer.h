#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace zelt::desk::ui
{

/// Shows the program's help file (HTML in GBK) with back, forward and contents buttons. Links to other
/// places open in the desktop's browser.
class HelpViewer : public QWidget
{
    Q_OBJECT

  public:
    explicit HelpViewer(QWidget *parent = nullptr);

    /// Loads the help file at a host path; a missing or unreadable file shows a notice instead.
    void load(const QString &hostPath);

    QTextBrowser *browser = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    QToolButton *homeButton = nullptr;
};

/// Host path of the help file in the application folder.
QString helpFilePath();

} // namespace zelt::desk::ui
