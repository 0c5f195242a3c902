#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>

namespace zelt::platform::ui
{

/// Real modal Qt message boxes and input boxes.
class QtDialogs : public Dialogs
{
  public:
    Answer message(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &caption, const QString &defaultText) override;

  protected:
    void closeOpenBoxes() override;

  private:
    QList<QPointer<QDialog>> m_boxes; ///< the boxes on screen, innermost last
};

} // namespace zelt::platform::ui
