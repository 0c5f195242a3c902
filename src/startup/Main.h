#pragma once

#include "platform/Dialogs.h"
#include "startup/ExamState.h"

#include <QString>
#include <functional>

namespace zelt::platform
{
class SingleInstance;
} // namespace zelt::platform

namespace zelt::startup
{

/// The window the program opens first, chosen by the edition.
enum class FirstWindow { Splash, Login, None };

/// Shows a message with an OK button (text, caption, icon); the caller decides how.
using TellCandidate = std::function<void(const QString &text, const QString &caption, platform::Dialogs::Icon icon)>;

/// The start of the program: refuses a second copy (telling "程序已经运行，不能再次装载。" through tell and
/// returning false), fixes the paths, notes an earlier paper, creates "C:\WEXAM". Each step after the first
/// continues when it fails. Returns true when the program goes on to open firstWindow().
bool Main(platform::SingleInstance &instance, ExamState &state, const TellCandidate &tell = {});

/// The first window for the current Edition: splash for "发行版", login for "测试版", none otherwise.
FirstWindow firstWindow(const ExamState &state);

} // namespace zelt::startup
