#pragma once

#include "online/CtlDw.h"

#include <QWidget>

class QToolButton;

namespace zelt::online::ui
{

/// The download component as a control on a window: a small picture button as its face, and the component
/// (online::CtlDw) that does the work. The control always hugs its button.
class CtlDwControl : public QWidget
{
    Q_OBJECT

  public:
    explicit CtlDwControl(QWidget *parent = nullptr);

    online::CtlDw &control() { return m_dw; }

  private:
    QToolButton *Command1;
    online::CtlDw m_dw;
};

} // namespace zelt::online::ui
