#pragma once

#include "paper/PaperDraw.h"
#include "platform/Dialogs.h"

namespace testsupport
{

/// The draw's prompts shown through the process's dialogs exactly as the flow asks for them, so that a test scripts
/// and checks them in the scripted dialogs as the notice window shows them.
inline zelt::paper::DrawPrompts promptsThroughDialogs()
{
    zelt::paper::DrawPrompts prompts;
    prompts.ask = [](const QString &prompt, const QString &title, const QString &initial) {
        return zelt::platform::dialogs().input(prompt, title, initial);
    };
    prompts.tell = [](const QString &text, const QString &caption, zelt::platform::Dialogs::Icon icon) {
        zelt::platform::dialogs().message(text, caption, zelt::platform::Dialogs::Buttons::Ok, icon);
    };
    return prompts;
}

} // namespace testsupport
