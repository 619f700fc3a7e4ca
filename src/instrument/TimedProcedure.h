// What the timed instrument procedures (conditioning, filament warm-up) share: their
// one-second tick, the whole seconds since a step began taken from the calendar clock at
// each tick (so a late tick does not shift a curve), and the stop question with No as
// the default.
#pragma once

#include <QString>

#include <cstdint>
#include <ctime>

class QWidget;

constexpr int PROCEDURE_TICK_MS = 1000;

// The calendar time a procedure's step begins at.
std::time_t ProcedureClockNow();
// Whole seconds from start to now.
int64_t WholeSecondsSince(std::time_t start);
// The Yes/No question (exclamation icon, No the default) owned by owner; true for Yes.
bool ConfirmProcedureStop(QWidget* owner, const QString& text, const QString& caption);
