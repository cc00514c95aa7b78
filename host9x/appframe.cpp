// The application framework stand-in's process entry.
#include "appframe.h"

#include <string>

// Keeps the application object constructed last and drives it through its virtual methods.
// Construction registers the object, so one must exist before ZvApplicationMain runs; without it
// the entry answers 1.
static ZvApplication *s_pApp = nullptr;

ZvApplication::ZvApplication()
{
    s_pApp = this;
}

ZvApplication::~ZvApplication()
{
    if (s_pApp == this)
        s_pApp = nullptr;
}

int ZvApplication::Run()
{
    return ExitInstance();
}

int ZvApplication::ExitInstance()
{
    return m_nExitCode;
}

ZvApplication *ZvApplication::Current()
{
    return s_pApp;
}

int ZvApplicationMain(int argc, char **argv)
{
    ZvApplication *pApp = ZvApplication::Current();
    if (pApp == nullptr)
        return 1;
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            line += ' ';
        std::string arg = argv[i];
        line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    // Borrows the buffer of the local string, hence the reset to a literal before the string goes.
    pApp->m_lpCmdLine = line.c_str();
    int nCode = pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
    pApp->m_lpCmdLine = "";
    return nCode;
}
