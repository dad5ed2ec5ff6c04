#pragma once

class QWidget;

// The program's close of everything that runs beside the user-interface thread. It hides every
// window of the program (window too) and stops their timers, keeps them from taking input while it
// waits (ClosingWindows), tells every worker to take no next page, row or file, abandons the
// windows' own waits (their transfers are cut at once), and waits, bounded, for the workers'
// transfers on the wire: their answers are stored as any other. What still runs at the bound is
// cut, and transfers stay cut for the rest of the run, but the sign-out's. Returns false when a
// worker still runs after that: what it uses must then stay to the end of the process.
bool ShutDownWorkers(QWidget* window);

// How long the close waits for the workers' transfers before it cuts them (tests shorten it);
// 0 restores the default.
void SetWorkerShutdownBoundForTest(int ms);
