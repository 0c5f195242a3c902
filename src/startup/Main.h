#pragma once

#include <QString>

#include "startup/ExamState.h"

namespace zelt
{

namespace platform
{
class SingleInstance;
}

/// The window the program opens first, chosen by the edition.
enum class FirstWindow { Splash, Login, None };

/// The start of the program: refuses a second copy (showing "程序已经运行，不能再次装载。" through the dialogs and
/// returning false), fixes the paths, notes an earlier paper, creates "C:\WEXAM". Each step after the first
/// continues when it fails. Returns true when the program goes on to open firstWindow().
bool Main(platform::SingleInstance &instance, ExamState &state);

/// The first window for the current Edition: splash for "发行版", login for "测试版", none otherwise.
FirstWindow firstWindow(const ExamState &state);

} // namespace zelt
