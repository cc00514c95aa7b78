// A small stand-in for an application framework's process entry: the
// program defines one application object; the entry hands it the command
// line and calls its initialisation, and runs its message loop only when the
// initialisation asks for one (returns TRUE). A windowless program does its
// work in the initialisation and returns FALSE.
#pragma once

#include "win/base.h"

class ZvApplication
{
  public:
    ZvApplication();
    virtual ~ZvApplication();
    virtual BOOL InitInstance() = 0;
    virtual int Run();          // the message loop: none in this stand-in, returns ExitInstance()
    virtual int ExitInstance(); // the process's exit code
    static ZvApplication *Current();

    LPCSTR m_lpCmdLine = ""; // the command line after the program's name
    int m_nExitCode = 0;     // what ExitInstance returns
};

// The process entry: builds the command line from the arguments (quoted
// where they hold blanks), then initialises the application object.
int ZvApplicationMain(int argc, char **argv);
