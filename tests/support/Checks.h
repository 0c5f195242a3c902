#pragma once

#include "platform/Failure.h"

#include <QtTest>

/// Runs the statement(s) and fails the test with the failure's description when they fail.
#define VERIFY_SUCCEEDS(...)                                                                                           \
    do {                                                                                                               \
        if (const std::optional<QString> failure_ = zelt::platform::failureOf([&] { __VA_ARGS__; })) {                 \
            QFAIL(qPrintable(QStringLiteral("failed: ") + *failure_));                                                 \
        }                                                                                                              \
    } while (false)

/// The description of the failure of the statement(s), or "" when they succeeded.
#define FAILURE_OF(...) zelt::platform::failureOf([&] { __VA_ARGS__; }).value_or(QString())
