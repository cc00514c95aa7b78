// The machine's table of top-level windows: every process's window system
// lists its top-level windows there, so that FindWindow finds the windows of
// other processes and messages reach them through a mailbox per window.
#pragma once

#include <string>

#include "win/user.h"

namespace zvui {

// Kept by the window system for its top-level windows.
void MachineWindowCreated(HWND hwnd);
void MachineWindowRetitled(HWND hwnd);
void MachineWindowDestroyed(HWND hwnd);

// A top-level window of another process by class (upper case, "" for any)
// and title (NULL for any): a handle of this process that stands for it,
// or NULL.
HWND FindMachineWindow(const std::u16string &cls, LPCWSTR title);
// Whether the handle stands for a window of another process that still lives.
bool IsMachineWindow(HWND hwnd);
// A message to a window of another process. Only the two parameter values
// travel, so messages whose parameters point into the sender's memory are
// refused. Sent: waits until the owner's message loop has run the window
// procedure and gives its result (0 when the window goes or the owner does
// not answer in time). Posted: queued in the owner's thread.
LRESULT SendMachineMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wait);
// Delivers the mail of the calling thread's top-level windows: posted
// messages join its queue, sent ones run at once and their results go back.
void PullMachineMail();

} // namespace zvui
